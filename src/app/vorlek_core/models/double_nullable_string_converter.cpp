/*
 * Brings number fields that may arrive as text into an optional double through ToolsMapper, and
 * writes an absent value as JSON null.
 */
#include "double_nullable_string_converter.h"

#include "tools/tools_mapper.h"

namespace gs {

std::optional<double> DoubleNullableStringConverter::fromJson(const Json &json, const JsonPath &)
{
    return ToolsMapper::asDoubleNullable(json);
}

Json DoubleNullableStringConverter::toJson(const std::optional<double> &value)
{
    // Tests presence, not the number: 0 is written as 0, nullopt as null.
    return value ? Json(*value) : Json();
}

} // namespace gs
