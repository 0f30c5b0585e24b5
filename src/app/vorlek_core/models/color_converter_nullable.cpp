#include "color_converter_nullable.h"

#include "tools/tools_mapper.h"

namespace gs {

std::optional<QColor> ColorConverterNullable::fromJson(const JsonNode &node)
{
    const std::optional<QString> text = node.optString();
    if (!text)
        return std::nullopt;
    try {
        return ToolsMapper::asColor(*text);
    } catch (const FormatError &e) {
        throw JsonFormatError(node.path(), e.detail());
    }
}

Json ColorConverterNullable::toJson(const std::optional<QColor> &color)
{
    return color ? jsonString(ToolsMapper::colorText(*color)) : Json();
}

} // namespace gs
