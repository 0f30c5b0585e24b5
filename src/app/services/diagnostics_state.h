#pragma once

#include <QStringList>

namespace gs {

// The display's diagnostics that its deployment switched off (no error
// reporting DSN, no Loki address), in the words the staff read in the status
// dialog and the operator in the health summary; empty when all are on.
QStringList diagnosticsSwitchedOff();

// One warning line at start for each of them, so that silence in the error
// reports or in Loki is never mistaken for a healthy display.
void warnDiagnosticsSwitchedOff();

} // namespace gs
