/*
 * Puts the state of the diagnostics links into Russian lines for people to read and English
 * warnings for the log, asking the links anew on each call.
 */
#include "diagnostics_state.h"

#include "logger/logger.h"

namespace gs {

namespace {

// The empty test comes first, because calling an empty std::function throws.
bool isOff(const std::function<bool()> &on)
{
    return !on || !on();
}

} // namespace

QStringList diagnosticsSwitchedOff(const DiagnosticsLinks &links)
{
    QStringList off;
    if (isOff(links.reportsOn))
        off << QStringLiteral("отчёты об ошибках: выключены");
    if (isOff(links.logPushOn))
        off << QStringLiteral("отправка логов: выключена");
    // Opposite sense to the others: here true adds the line.
    if (links.brokerLinkClear && links.brokerLinkClear())
        off << QStringLiteral("канал брокера: без шифрования");
    return off;
}

void warnDiagnosticsSwitchedOff(const DiagnosticsLinks &links)
{
    if (isOff(links.reportsOn))
        logW(QStringLiteral("Error reports are off: errorReportingDsn is not set or not valid"));
    if (isOff(links.logPushOn))
        logW(QStringLiteral("Log pushes are off: lokiUrl is not set"));
}

} // namespace gs
