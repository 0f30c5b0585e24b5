#pragma once

#include <QStringList>
#include <functional>

namespace gs {

// Whether each diagnostic is on, asked when it is read; a missing link counts
// as off, as a set-up without that service sends nothing.
struct DiagnosticsLinks {
    std::function<bool()> reportsOn{};
    std::function<bool()> logPushOn{};
    // Whether the broker link in use crosses the network in clear; a
    // missing link says nothing.
    std::function<bool()> brokerLinkClear{};
};

// The display's diagnostics that its deployment switched off (no error
// reporting DSN, no Loki address) and a broker link without encryption, in the words the staff read in the status
// dialog and the operator in the health summary; empty when all are on.
QStringList diagnosticsSwitchedOff(const DiagnosticsLinks &links);

// One warning line at start for each of them, so that silence in the error
// reports or in Loki is never mistaken for a healthy display.
void warnDiagnosticsSwitchedOff(const DiagnosticsLinks &links);

} // namespace gs
