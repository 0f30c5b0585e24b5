#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace gs {

enum class LogLevel { Trace, Debug, Info, Warning, Error, Fatal };

QString levelLabel(LogLevel level);

struct LogEvent {
    LogLevel level = LogLevel::Info;
    QString message;
    // The error object's text form, when one was given.
    std::optional<QString> error;
    std::chrono::system_clock::time_point time;
};

// Characters an event's message and error hold: what the in-memory
// histories budget.
inline qsizetype textSize(const LogEvent &event)
{
    return event.message.size() + (event.error ? event.error->size() : 0);
}

struct OutputEvent {
    LogEvent origin;
    QStringList lines;
};

class LogOutput {
public:
    virtual ~LogOutput() = default;
    virtual void output(const OutputEvent &event) = 0;
};

} // namespace gs
