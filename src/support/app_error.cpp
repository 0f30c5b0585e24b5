/*
 * Captures a stack trace when an error is constructed and turns errors of unknown type into text
 * for logs. The free functions rethrow an exception_ptr to find out its type, as the pointer
 * itself cannot be inspected.
 */
#include "app_error.h"

#include <boost/stacktrace.hpp>
#include <sstream>

namespace gs {

namespace {

QString traceText(const boost::stacktrace::stacktrace &trace)
{
    std::ostringstream out;
    out << trace;
    return QString::fromStdString(out.str());
}

} // namespace

AppError::AppError(QString message)
    : m_message(std::move(message)), m_trace(std::make_shared<boost::stacktrace::stacktrace>())
{
}

QString AppError::stackTrace() const
{
    // The trace is held as a void pointer, so this cast must name exactly the type the constructor
    // created.
    return m_trace ? traceText(*static_cast<const boost::stacktrace::stacktrace *>(m_trace.get())) : QString();
}

QString currentStackTrace()
{
    return traceText(boost::stacktrace::stacktrace());
}

QString errorStackTrace(const std::exception_ptr &error)
{
    try {
        // Rethrowing a null pointer is undefined, so null falls through to the current stack.
        if (error)
            std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.stackTrace();
    } catch (...) {
    }
    return currentStackTrace();
}

const char *AppError::what() const noexcept
{
    try {
        // The text is kept in a member because the caller gets a bare pointer into it, valid until
        // the next what() on this object or its destruction. Nothing may escape a noexcept
        // function, hence the fixed text on failure.
        m_what = toString().toStdString();
    } catch (...) {
        return "AppError";
    }
    return m_what.c_str();
}

QString errorText(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("null");
    try {
        // AppError is caught before std::exception, its base, so its text comes straight from
        // toString().
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace gs
