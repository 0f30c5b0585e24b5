#include "support_printer.h"

#include <QDateTime>

namespace gs {

QString levelLabel(LogLevel level)
{
    switch (level) {
    case LogLevel::Trace: return QStringLiteral("[T]");
    case LogLevel::Debug: return QStringLiteral("[D]");
    case LogLevel::Info: return QStringLiteral("[I]");
    case LogLevel::Warning: return QStringLiteral("[W]");
    case LogLevel::Error: return QStringLiteral("[E]");
    case LogLevel::Fatal: return QStringLiteral("[FATAL]");
    }
    return QStringLiteral("[?]");
}

QString SupportPrinter::formatTime(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(time.time_since_epoch()).count();
    qint64 ms = us / 1000;
    int micro = int(us % 1000);
    if (micro < 0) {
        micro += 1000;
        ms -= 1;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (micro != 0)
        text += QStringLiteral("%1").arg(micro, 3, 10, QLatin1Char('0'));
    return text;
}

QStringList SupportPrinter::log(const LogEvent &event) const
{
    QString line = formatTime(event.time);
    line += QLatin1Char(' ');
    line += levelLabel(event.level);
    line += QLatin1Char(' ');
    line += event.message;
    if (event.error) {
        line += QStringLiteral("  ERROR: ");
        line += *event.error;
    }
    return {line};
}

} // namespace gs
