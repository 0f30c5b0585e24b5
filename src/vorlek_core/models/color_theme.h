#pragma once

#include "json_serializable/json_writers.h"

#include <optional>

namespace gs {

enum class ColorTheme { light, dark };

// "light" or "dark"; any other text, or none, reads as absent.
std::optional<ColorTheme> colorThemeFromText(const std::optional<QString> &text);
QString colorThemeName(ColorTheme theme);

} // namespace gs
