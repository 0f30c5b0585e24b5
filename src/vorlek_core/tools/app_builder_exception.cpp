/*
 * Packs a start-up failure into message, cause and trace texts, raises it from a caught error, and
 * prints prefixed lines to stderr.
 */
#include "app_builder_exception.h"

#include <cstdio>

namespace gs {

AppBuilderException::AppBuilderException(QString message, QString cause, QString causeTrace)
    : AppError(std::move(message)), m_cause(std::move(cause)), m_causeTrace(std::move(causeTrace))
{
}

QString AppBuilderException::toString() const
{
    const QString bang = QString(62, QLatin1Char('!')) + QLatin1Char('\n');
    return QStringLiteral("[VORLEK SDK]\n") + bang + bang + m_message + QLatin1Char('\n') + QStringLiteral("Exception:\n")
        + m_cause + QLatin1Char('\n') + bang + bang;
}

void throwError(const QString &message, std::exception_ptr error, const QString &trace)
{
    // Rethrown only to learn its type. An inner AppBuilderException passes on its cause and trace,
    // and `trace` is ignored; any other error is turned into text below, where a non-empty `trace`
    // wins over the error's own.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppBuilderException &inner) {
        throw AppBuilderException(message, inner.cause(), inner.causeTrace());
    } catch (...) {
    }
    throw AppBuilderException(message, error ? errorText(error) : QString(), trace.isEmpty() && error ? errorStackTrace(error) : trace);
}

void sdkPrint(const QString &text)
{
    const QByteArray line = (QStringLiteral("[VORLEK SDK] ") + text + QLatin1Char('\n')).toLocal8Bit();
    std::fputs(line.constData(), stderr);
}

} // namespace gs
