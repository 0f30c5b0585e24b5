#pragma once

#include "log_event.h"
#include "support_printer.h"

#include <QString>
#include <memory>
#include <vector>

namespace gs {

// Fans every event out to its outputs; no level is filtered.
class Logger {
public:
    // `core` outputs (history, file) also receive replayed history after a
    // rebuild; `extra` outputs (console, remote shipper) saw those lines already.
    Logger(std::vector<std::shared_ptr<LogOutput>> core, std::vector<std::shared_ptr<LogOutput>> extra);

    void log(LogLevel level, const QString &message, const std::optional<QString> &error = {});
    void replay(const QString &message);

    void i(const QString &m) { log(LogLevel::Info, m); }
    void w(const QString &m) { log(LogLevel::Warning, m); }
    void e(const QString &m, const std::optional<QString> &error = {}) { log(LogLevel::Error, m, error); }

private:
    void deliver(const LogEvent &event, bool replayed);

    SupportPrinter m_printer;
    std::vector<std::shared_ptr<LogOutput>> m_core;
    std::vector<std::shared_ptr<LogOutput>> m_extra;
};

// Writes every printed line to standard error (the console).
class StderrOutput : public LogOutput {
public:
    void output(const OutputEvent &event) override;
};

// Texts whose presence hides a message; empty in this product.
struct LoggerTools {
    static QStringList hideLogsWithThisText;
    static QString applyHideRule(const QString &message);
};

// The registry's logger. Logging never throws into its caller.
Logger &logger();

// "[Class.method] message", built from the caller's __PRETTY_FUNCTION__.
QString callerName(const char *prettyFunction);
void logWithCaller(LogLevel level, const QString &caller, const QString &message,
                   const std::optional<QString> &error = {});

struct TaggedLogger {
    static void info(const QString &tag, const QString &message);
    static void error(const QString &tag, const QString &message);
};

// Routes Qt's own warnings and QML errors into the logger.
void installQtMessageBridge();

} // namespace gs

#define GS_CALLER_NAME()                                                                                      \
    ([]() -> const QString & {                                                                                \
        static const QString name = ::gs::callerName(__PRETTY_FUNCTION__);                                    \
        return name;                                                                                          \
    }())

#define logT(message) ::gs::logWithCaller(::gs::LogLevel::Trace, GS_CALLER_NAME(), (message))
#define logD(message) ::gs::logWithCaller(::gs::LogLevel::Debug, GS_CALLER_NAME(), (message))
#define logI(message) ::gs::logWithCaller(::gs::LogLevel::Info, GS_CALLER_NAME(), (message))
#define logW(message) ::gs::logWithCaller(::gs::LogLevel::Warning, GS_CALLER_NAME(), (message))
#define logE(...) ::gs::logWithCaller(::gs::LogLevel::Error, GS_CALLER_NAME(), __VA_ARGS__)
