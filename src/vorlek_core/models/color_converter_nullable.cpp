/*
 * Converts between JSON colour texts and optional colours, leaving the parsing and formatting to
 * ToolsMapper.
 */
#include "color_converter_nullable.h"

#include "tools/tools_mapper.h"

namespace gs {

std::optional<QColor> ColorConverterNullable::fromJson(JsonValue json, const JsonPath &path)
{
    if (json.isNull())
        return std::nullopt;
    if (!json.isString())
        throw JsonDecodeError(path.toString(), QStringLiteral("not a string"));
    // The parser knows nothing of the document, so its error is rethrown with the path of the
    // value.
    try {
        return ToolsMapper::asColor(json.toQString());
    } catch (const FormatError &e) {
        throw JsonFormatError(path.toString(), e.detail());
    }
}

Json ColorConverterNullable::toJson(const std::optional<QColor> &color)
{
    return color ? jsonString(ToolsMapper::colorText(*color)) : Json();
}

} // namespace gs
