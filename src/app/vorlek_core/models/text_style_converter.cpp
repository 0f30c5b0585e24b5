/*
 * Translates brand text styles between JSON and TextStyle. JSON gives letter spacing as a
 * percentage of the font size, while TextStyle holds it as an absolute length, so both directions
 * need the size to convert it. Weight and width travel as the variable-font axes "wght" and
 * "wdth". The nullable converter adds handling of null around the plain one.
 */
#include "text_style_converter.h"

#include "double_nullable_string_converter.h"

#include <cmath>

namespace gs {

TextStyle TextStyleConverter::fromJson(const JsonNode &node)
{
    node.requireObject();
    const auto size = DoubleNullableStringConverter::fromJson(node.member("size"));
    const auto letterSpacing = DoubleNullableStringConverter::fromJson(node.member("letter_spacing"));
    const auto width = DoubleNullableStringConverter::fromJson(node.member("width"));
    const auto weight = DoubleNullableStringConverter::fromJson(node.member("weight"));
    const auto height = DoubleNullableStringConverter::fromJson(node.member("height"));

    TextStyle style;
    style.fontFamily = familyOf(node.member("font_family").requireString());
    style.fontFamilyFallback = QStringList{QStringLiteral("Pragmatica")};
    style.fontSize = size;
    // Without a size the percentage has no base, so the spacing stays unset. Size 20 with spacing
    // 5 gives 20 * 5 / 100 = 1.
    if (size && letterSpacing) {
        const double pixels = *size * *letterSpacing / 100;
        // A product too large for a double becomes infinite and is dropped.
        if (std::isfinite(pixels))
            style.letterSpacing = pixels;
    }
    style.height = height;
    if (weight)
        style.fontVariations.push_back({QStringLiteral("wght"), *weight});
    if (width)
        style.fontVariations.push_back({QStringLiteral("wdth"), *width});
    return style;
}

// The family is written in its shortened form, and the fallback list is left out because fromJson
// sets the same one each time.
Json TextStyleConverter::toJson(const TextStyle &style)
{
    Json out = Json::object();
    out["size"] = DoubleNullableStringConverter::toJson(style.fontSize);
    out["height"] = DoubleNullableStringConverter::toJson(style.height);
    out["font_family"] = jsonString(style.fontFamily);
    std::optional<double> percent;
    // Reverses the sum in fromJson: spacing 1 at size 20 gives 1 / 20 * 100 = 5.
    if (style.fontSize && style.letterSpacing) {
        // A zero size has no percentage; null reads back as no spacing.
        const double value = *style.letterSpacing / *style.fontSize * 100;
        if (std::isfinite(value))
            percent = value;
    }
    out["letter_spacing"] = DoubleNullableStringConverter::toJson(percent);
    // An absent axis leaves its key out, unlike size and height, which are written as null.
    if (const auto weight = style.variation(QStringLiteral("wght")))
        out["weight"] = *weight;
    if (const auto width = style.variation(QStringLiteral("wdth")))
        out["width"] = *width;
    return out;
}

QString TextStyleConverter::familyOf(const QString &fontFamily)
{
    QString family = fontFamily;
    // The folder part goes first, so a dot in a folder name cannot cut the family short.
    // "fonts/v1.2/Inter.var.ttf" becomes "Inter.var.ttf", then "Inter" at the first dot.
    const qsizetype slash = family.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        family = family.mid(slash + 1);
    const qsizetype dot = family.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        family.truncate(dot);
    return family;
}

std::optional<TextStyle> TextStyleConverterNullable::fromJson(const JsonNode &node)
{
    if (node.isNull())
        return std::nullopt;
    return TextStyleConverter::fromJson(node);
}

Json TextStyleConverterNullable::toJson(const std::optional<TextStyle> &style)
{
    return style ? TextStyleConverter::toJson(*style) : Json();
}

} // namespace gs
