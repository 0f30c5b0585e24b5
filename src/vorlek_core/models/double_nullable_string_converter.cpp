/*
 * Reads a number through ToolsMapper's nullable conversion and writes it back as a JSON number, or
 * as null when absent.
 */
#include "double_nullable_string_converter.h"

#include "tools/tools_mapper.h"

namespace gs {

std::optional<double> DoubleNullableStringConverter::fromJson(JsonValue json, const JsonPath &)
{
    return ToolsMapper::asDoubleNullable(json.toJson());
}

Json DoubleNullableStringConverter::toJson(const std::optional<double> &value)
{
    return value ? Json(*value) : Json();
}

} // namespace gs
