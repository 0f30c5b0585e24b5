#pragma once

#include <QCoro/QCoroTask>

namespace gs {

inline constexpr auto kKeyCachedLogsInFile = "ServiceDebug.keyCachedLogsInFile";

// Switches the log file on or off as the stored debug preference says.
QCoro::Task<void> followLogFilePreference();

} // namespace gs
