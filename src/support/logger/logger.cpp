#include "logger.h"

#include "../utils/clock.h"

#include "../thread_handover.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace gs {

QStringList LoggerTools::hideLogsWithThisText;

QString LoggerTools::applyHideRule(const QString &message)
{
    if (hideLogsWithThisText.isEmpty())
        return message;
    const QString lower = message.toLower();
    for (const QString &text : hideLogsWithThisText) {
        if (lower.contains(text.toLower()))
            return QStringLiteral("HIDED BY LoggerTools.collapseLogsWithThisText key[%1]").arg(text);
    }
    return message;
}

Logger::Logger(std::vector<std::shared_ptr<LogOutput>> core, std::vector<std::shared_ptr<LogOutput>> extra)
    : m_core(std::move(core)), m_extra(std::move(extra))
{
}

namespace {

// The outputs (the history the log viewer reads, the file, the push buffer,
// the counters) and the clock that stamps a line belong to the UI thread and
// take no lock. A line logged on any other thread (a picture reader, a worker)
// is handed over to it whole and stamped there, a moment later and in order.
bool handedOver(LogLevel level, const QString &message, const std::optional<QString> &error)
{
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return false;
    return postToApp([level, message, error] {
        try {
            logger().log(level, message, error);
        } catch (...) {
        }
    });
}

} // namespace

void Logger::log(LogLevel level, const QString &message, const std::optional<QString> &error)
{
    if (handedOver(level, message, error))
        return;
    LogEvent event{level, message, error, clock().now()};
    deliver(event, false);
}

void Logger::replay(const QString &message)
{
    deliver(LogEvent{LogLevel::Info, message, std::nullopt, clock().now()}, true);
}

void Logger::deliver(const LogEvent &event, bool replayed)
{
    OutputEvent out{event, m_printer.log(event)};
    for (auto &o : m_core) {
        try {
            o->output(out);
        } catch (...) {
        }
    }
    if (replayed)
        return;
    for (auto &o : m_extra) {
        try {
            o->output(out);
        } catch (...) {
        }
    }
}

void StderrOutput::output(const OutputEvent &event)
{
    for (const QString &line : event.lines) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fputc('\n', stderr);
    }
}

QString callerName(const char *prettyFunction)
{
    // GCC/Clang: "void gs::ServiceRabbit::onMessage(const QString&)" and, inside
    // a lambda, "...onMessage(const QString&)::<lambda()>". Keep the function
    // that holds the lambda, cut the parameter list, keep "Class.method".
    QString text = QString::fromLatin1(prettyFunction);
    const int lambda = text.indexOf(QStringLiteral("::<lambda"));
    if (lambda >= 0)
        text.truncate(lambda);
    // Cut the outermost parameter list: the last '(' at bracket depth 0.
    int depth = 0;
    int paren = -1;
    for (int i = int(text.size()) - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == QLatin1Char(')')) {
            ++depth;
        } else if (c == QLatin1Char('(')) {
            if (--depth == 0) {
                paren = i;
                break;
            }
        }
    }
    if (paren >= 0)
        text.truncate(paren);
    // Drop the return type and any template argument list of the name.
    int angle = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('<'))
            ++angle;
        else if (c == QLatin1Char('>'))
            --angle;
        else if (c == QLatin1Char(' ') && angle == 0)
            start = i + 1;
    }
    text = text.mid(start);
    QStringList parts;
    QString current;
    angle = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('<')) {
            ++angle;
        } else if (c == QLatin1Char('>')) {
            --angle;
        } else if (angle == 0 && c == QLatin1Char(':') && i + 1 < text.size() && text[i + 1] == QLatin1Char(':')) {
            parts << current;
            current.clear();
            ++i;
        } else if (angle == 0) {
            current += c;
        }
    }
    parts << current;
    if (parts.size() >= 2)
        return parts[parts.size() - 2] + QLatin1Char('.') + parts.last();
    return parts.last();
}

void logWithCaller(LogLevel level, const QString &caller, const QString &message, const std::optional<QString> &error)
{
    try {
        // Handed over before the registry is asked for the logger.
        const QString line = QStringLiteral("[%1] %2").arg(caller, LoggerTools::applyHideRule(message));
        if (!handedOver(level, line, error))
            logger().log(level, line, error);
    } catch (...) {
    }
}

void TaggedLogger::info(const QString &tag, const QString &message)
{
    try {
        const QString line = tag + QLatin1Char(' ') + message;
        if (!handedOver(LogLevel::Info, line, std::nullopt))
            logger().log(LogLevel::Info, line);
    } catch (...) {
    }
}

void TaggedLogger::error(const QString &tag, const QString &message)
{
    try {
        const QString line = tag + QLatin1Char(' ') + message;
        if (!handedOver(LogLevel::Error, line, std::nullopt))
            logger().log(LogLevel::Error, line);
    } catch (...) {
    }
}

namespace {

thread_local bool t_inBridge = false;

LogLevel levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return LogLevel::Debug;
    case QtInfoMsg: return LogLevel::Info;
    case QtWarningMsg: return LogLevel::Warning;
    case QtCriticalMsg: return LogLevel::Error;
    case QtFatalMsg: return LogLevel::Fatal;
    }
    return LogLevel::Info;
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (t_inBridge) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    const LogLevel level = levelOf(type);
    QString text = QStringLiteral("[Qt");
    if (context.category && qstrcmp(context.category, "default") != 0)
        text += QLatin1Char(' ') + QString::fromLatin1(context.category);
    text += QStringLiteral("] ") + message;
    if (context.file && *context.file)
        text += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);

    auto *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The logger lives on the UI thread; hand the line over.
        postToApp([level, text]() {
            t_inBridge = true;
            try { logger().log(level, text); } catch (...) {}
            t_inBridge = false;
        });
        return;
    }
    t_inBridge = true;
    try {
        logger().log(level, text);
    } catch (...) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    t_inBridge = false;
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void installQtMessageBridge()
{
    qInstallMessageHandler(qtMessageHandler);
}

} // namespace gs
