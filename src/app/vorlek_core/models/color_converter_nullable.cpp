/*
 * Converts between JSON and an optional color, with null standing for no color in both directions.
 */
#include "color_converter_nullable.h"

#include "tools/tools_mapper.h"

namespace gs {

std::optional<QColor> ColorConverterNullable::fromJson(const Json &json, const JsonPath &path)
{
    if (json.is_null())
        return std::nullopt;
    if (!json.is_string())
        throw JsonDecodeError(path.toString(), QStringLiteral("not a string"));
    try {
        return ToolsMapper::asColor(qStringOf(json.get_ref<const std::string &>()));
    } catch (const FormatError &e) {
        // The color parser knows only the text, so its error is rethrown with the JSON path that
        // locates the value.
        throw JsonFormatError(path.toString(), e.detail());
    }
}

Json ColorConverterNullable::toJson(const std::optional<QColor> &color)
{
    return color ? jsonString(ToolsMapper::colorText(*color)) : Json();
}

} // namespace gs
