#pragma once

#include "log_event.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

namespace gs {

using LogOutputs = std::vector<std::shared_ptr<LogOutput>>;

// (Re)registers the in-memory history, the optional file output and the
// logger itself as lazy singletons; the logger writes to the history, then
// the file, then the console, then `additionalListLogOutput`.
void registerLogger(bool saveToFile, std::optional<int> maxLineLength = {}, std::optional<int> maxRows = {},
                    std::optional<double> trimFraction = {}, LogOutputs additionalListLogOutput = {});

// Switches file logging on or off at run time and replays the history into
// the rebuilt logger, one line every 10 ms. The additional outputs given at
// set-up stay attached across the rebuild.
QCoro::Task<void> updateLogger(bool saveToFile);

// Where the file output writes; empty means the per-user documents folder.
// Tests point it into a temporary folder.
void setLogFilePathOverride(std::optional<QString> path);

} // namespace gs
