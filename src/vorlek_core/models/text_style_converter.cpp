/*
 * Translates between a brand's JSON text style and TextStyle. Letter spacing is a percentage of
 * the font size in JSON but pixels in memory, so it depends on the size in both directions. Weight
 * and width become font variation axes on reading and are looked up by axis name on writing. The
 * nullable converter adds only the null case around this one.
 */
#include "text_style_converter.h"

#include "double_nullable_string_converter.h"

#include <cmath>

namespace gs {

TextStyle TextStyleConverter::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    const auto number = [&r](const char *key) { return DoubleNullableStringConverter::fromJson(r.value(key), r.pathOf(key)); };
    const auto size = number("size");
    const auto letterSpacing = number("letter_spacing");
    const auto width = number("width");
    const auto weight = number("weight");
    const auto height = number("height");

    TextStyle style;
    // The one key whose absence is reported here; the numbers may be left out.
    if (!r.find("font_family"))
        r.fail("font_family", QStringLiteral("missing"));
    style.fontFamily = familyOf(r.string("font_family"));
    // Set on each style read and not written by toJson, so a different fallback list does not
    // survive a round trip.
    style.fontFamilyFallback = QStringList{QStringLiteral("Pragmatica")};
    style.fontSize = size;
    // Size 20 with spacing 5 gives 20 * 5 / 100 = 1 pixel. Without a size the percentage has no
    // base and is dropped, as is a result too large for a double.
    if (size && letterSpacing) {
        const double pixels = *size * *letterSpacing / 100;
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

Json TextStyleConverter::toJson(const TextStyle &style)
{
    const auto number = &DoubleNullableStringConverter::toJson;
    Json out = Json::object();
    // Size, height and letter spacing keep their keys when absent, with null as the value; weight
    // and width are left out instead.
    out["size"] = number(style.fontSize);
    out["height"] = number(style.height);
    out["font_family"] = jsonString(style.fontFamily);
    std::optional<double> percent;
    if (style.fontSize && style.letterSpacing) {
        // A zero size has no percentage; null reads back as no spacing.
        const double value = percentFor(*style.letterSpacing, *style.fontSize);
        if (std::isfinite(value))
            percent = value;
    }
    out["letter_spacing"] = number(percent);
    if (const auto weight = style.variation(QStringLiteral("wght")))
        out["weight"] = *weight;
    if (const auto width = style.variation(QStringLiteral("wdth")))
        out["width"] = *width;
    return out;
}

double TextStyleConverter::percentFor(double pixels, double size)
{
    // Reading multiplies back (size * percent / 100); the percentage written
    // is one that gives exactly these pixels again, so a configuration
    // written, read and written again stays the same text.
    const double value = pixels / size * 100;
    // For 1 pixel at size 20 the value is 5, and 20 * 5 / 100 gives 1 again, so it is returned at
    // once. A non-finite value goes back as it is and toJson writes null for it.
    if (!std::isfinite(value) || size * value / 100 == pixels)
        return value;
    double down = value;
    double up = value;
    // Rounding can make the product miss by a hair, so the neighbouring doubles are tried
    // outwards, the lower one first. After 64 steps each way the plain quotient is used.
    for (int step = 0; step < 64; ++step) {
        down = std::nextafter(down, -INFINITY);
        up = std::nextafter(up, INFINITY);
        if (size * down / 100 == pixels)
            return down;
        if (size * up / 100 == pixels)
            return up;
    }
    return value;
}

QString TextStyleConverter::familyOf(const QString &fontFamily)
{
    QString family = fontFamily;
    // The directory goes first, so a dot in it cannot cut the name: "v1.2/Sans.otf" gives "Sans".
    const qsizetype slash = family.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        family = family.mid(slash + 1);
    // Cuts at the first dot, so "Sans.v2.otf" also gives "Sans".
    const qsizetype dot = family.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        family.truncate(dot);
    return family;
}

std::optional<TextStyle> TextStyleConverterNullable::fromJson(JsonValue json, const JsonPath &path)
{
    if (json.isNull())
        return std::nullopt;
    return TextStyleConverter::fromJson(json, path);
}

Json TextStyleConverterNullable::toJson(const std::optional<TextStyle> &style)
{
    return style ? TextStyleConverter::toJson(*style) : Json();
}

} // namespace gs
