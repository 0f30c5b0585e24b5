#pragma once

#include "json_serializable/json_node.h"

#include <optional>

namespace gs {

// Numbers that brands sometimes write as text ("12", " 1 2 "); a text that
// is not a number reads as absent rather than failing the document.
struct DoubleNullableStringConverter {
    static std::optional<double> fromJson(const JsonNode &node);
    static Json toJson(const std::optional<double> &value);
};

} // namespace gs
