#include "diagnostics_state.h"

#include "error_reporting/error_reporter.h"
#include "logger/logger.h"
#include "registry.h"
#include "services/service_log_sender.h"

namespace gs {

namespace {

bool reportsOff()
{
    return !registry().isReady<ErrorReporter>() || !registry().get<ErrorReporter>().isEnabled();
}

bool logPushOff()
{
    return !registry().isReady<ServiceLogSender>() || !registry().get<ServiceLogSender>().isEnabled();
}

} // namespace

QStringList diagnosticsSwitchedOff()
{
    QStringList off;
    if (reportsOff())
        off << QStringLiteral("отчёты об ошибках: выключены");
    if (logPushOff())
        off << QStringLiteral("отправка логов: выключена");
    return off;
}

void warnDiagnosticsSwitchedOff()
{
    if (reportsOff())
        logW(QStringLiteral("Error reports are off: errorReportingDsn is not set or not valid"));
    if (logPushOff())
        logW(QStringLiteral("Log pushes are off: lokiUrl is not set"));
}

} // namespace gs
