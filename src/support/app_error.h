#pragma once

#include <QString>
#include <exception>
#include <memory>
#include <string>

namespace gs {

// Base of every error object the services throw. `toString()` is the text
// form that log lines and error reports show; `what()` mirrors it so that
// code catching std::exception still gets a readable message.
class AppError : public std::exception {
public:
    explicit AppError(QString message = {});
    ~AppError() override = default;

    virtual QString toString() const { return m_message; }
    const char *what() const noexcept override;
    // Where the error was raised (captured at construction).
    QString stackTrace() const;

protected:
    QString m_message;

private:
    mutable std::string m_what;
    std::shared_ptr<const void> m_trace;
};

// A wrong use of an API by our own code (a missing registration, a store used
// before it was loaded). Never expected in a working build.
class ProgrammingError : public AppError {
public:
    using AppError::AppError;
};

// The end of work in flight whose owner is going away (the registry's
// disposal at exit): a waiting coroutine resumes with this and unwinds.
// Nobody needs to hear about it: detached tasks end silently.
class DisposedError : public AppError {
public:
    using AppError::AppError;
};

// Text form of whatever was thrown, for "Unhandled error: " lines.
QString errorText(const std::exception_ptr &error);
// The raise site's trace for an AppError, else the current call stack.
QString errorStackTrace(const std::exception_ptr &error);
QString currentStackTrace();

} // namespace gs
