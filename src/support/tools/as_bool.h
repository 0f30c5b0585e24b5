#pragma once

#include "json_serializable/json_writers.h"

#include <optional>

namespace gs {

// A yes/no switch from a loosely typed configuration value: booleans, the
// numbers 1 and 0, and the texts true/1/yes/on and false/0/no/off in any
// case (not trimmed). Anything else, or nothing, gives nothing.
std::optional<bool> asBool(const std::optional<Json> &value);

} // namespace gs
