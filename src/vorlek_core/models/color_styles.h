/*
 * Defines the colour set as a keyed model whose class name and list of keys come from a names
 * struct.
 */
#pragma once

#include "color_converter_nullable.h"
#include "keyed_values.h"

#include <array>

namespace gs {

struct ColorStylesNames {
    static constexpr const char *className = "ColorStyles";
    // The size is written by hand: one name too many does not compile, while one too few leaves an
    // empty key at the end.
    static constexpr std::array<std::string_view, 21> keys{
        "plain_1", "plain_2", "basic_1", "basic_2", "basic_3", "dark_1", "dark_2",
        "general", "secondary", "tertiary", "superdark", "light", "hint", "error",
        "success", "active_order_color", "order_complite", "order_error",
        "bottombar_background", "bottombar_icon", "flex_background"};
};

// Top-level colours laid over the active preset's palette.
using ColorStyles = KeyedModel<QColor, ColorConverterNullable, ColorStylesNames>;

} // namespace gs
