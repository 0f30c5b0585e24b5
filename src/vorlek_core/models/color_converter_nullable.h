#pragma once

#include "json_serializable/json_writers.h"

#include <QColor>
#include <optional>

namespace gs {

// Colours in JSON: a hexadecimal text in (reading, see ToolsMapper::asColor),
// "#aarrggbb" out. Null and absent are absent both ways.
struct ColorConverterNullable {
    static std::optional<QColor> fromJson(JsonValue json, const JsonPath &path = {});
    static Json toJson(const std::optional<QColor> &color);
};

} // namespace gs
