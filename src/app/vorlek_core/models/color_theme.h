#pragma once

#include "json_serializable/json_node.h"

#include <optional>

namespace gs {

enum class ColorTheme { light, dark };

// "light" or "dark"; any other text reads as absent, a non-text fails.
std::optional<ColorTheme> colorThemeFromJson(const JsonNode &node);
QString colorThemeName(ColorTheme theme);

} // namespace gs
