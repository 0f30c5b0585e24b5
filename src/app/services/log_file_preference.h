#pragma once

#include "vorlek_core/services/service_vorlek_debug.h"

#include <QCoro/QCoroTask>

namespace gs {

class ToolsStorage;

// Switches the log file on or off as the preference stored in `storage` says;
// leaves it as it is without a ready store.
QCoro::Task<void> followLogFilePreference(ToolsStorage *storage);

} // namespace gs
