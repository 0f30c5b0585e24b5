#pragma once

#include "app_error.h"

#include <QString>
#include <exception>

namespace gs {

// Start-up failure of the asset and font loader. Its text form is the loud
// block operators look for in the console.
class AppBuilderException : public AppError {
public:
    AppBuilderException(QString message, QString cause, QString causeTrace);

    QString message() const { return m_message; }
    QString cause() const { return m_cause; }
    QString causeTrace() const { return m_causeTrace; }
    QString toString() const override;

private:
    QString m_cause;
    QString m_causeTrace;
};

// Raises an AppBuilderException for `error`. An AppBuilderException given as
// the cause hands over its own cause and trace, so these never nest.
[[noreturn]] void throwError(const QString &message, std::exception_ptr error, const QString &trace = {});

// Console line of the core utilities: "[VORLEK SDK] " + text.
void sdkPrint(const QString &text);

} // namespace gs
