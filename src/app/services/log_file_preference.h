#pragma once

#include "vorlek_core/services/service_vorlek_debug.h"

#include <QCoro/QCoroTask>

namespace gs {

// Switches the log file on or off as the stored debug preference says.
QCoro::Task<void> followLogFilePreference();

} // namespace gs
