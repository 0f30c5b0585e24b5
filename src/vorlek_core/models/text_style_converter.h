#pragma once

#include "json_serializable/json_writers.h"
#include "text_style.h"

#include <optional>

namespace gs {

// A text style as the JSON object
// {size, height, font_family, letter_spacing (percent of size), weight, width}.
struct TextStyleConverter {
    static TextStyle fromJson(JsonValue json, const JsonPath &path);
    static Json toJson(const TextStyle &style);
    // "fonts/Pragmatica-Medium.otf" names the family "Pragmatica-Medium".
    static QString familyOf(const QString &fontFamily);
    // The percentage written for `pixels` at `size`.
    static double percentFor(double pixels, double size);
};

struct TextStyleConverterNullable {
    static std::optional<TextStyle> fromJson(JsonValue json, const JsonPath &path = {});
    static Json toJson(const std::optional<TextStyle> &style);
};

} // namespace gs
