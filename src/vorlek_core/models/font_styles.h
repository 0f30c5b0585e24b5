#pragma once

#include "keyed_values.h"
#include "text_style_converter.h"

#include <array>

namespace gs {

struct FontStylesNames {
    static constexpr const char *className = "FontStyles";
    static constexpr std::array<std::string_view, 7> keys{"small", "small_2", "medium", "name", "basic", "big", "title"};
};

// Top-level text styles laid over the active preset's styles.
using FontStyles = KeyedModel<TextStyle, TextStyleConverterNullable, FontStylesNames>;

} // namespace gs
