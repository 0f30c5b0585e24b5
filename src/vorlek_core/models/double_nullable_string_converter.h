#pragma once

#include "json_serializable/json_writers.h"

#include <optional>

namespace gs {

// Numbers that brands sometimes write as text ("12", " 1 2 "); a text that
// is not a number reads as absent rather than failing the document.
struct DoubleNullableStringConverter {
    static std::optional<double> fromJson(JsonValue json, const JsonPath &path = {});
    static Json toJson(const std::optional<double> &value);
};

} // namespace gs
