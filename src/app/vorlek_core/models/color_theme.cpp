/*
 * Maps the color theme to and from its JSON text.
 */
#include "color_theme.h"

namespace gs {

std::optional<ColorTheme> colorThemeFromJson(const JsonNode &node)
{
    const std::optional<QString> text = node.optString();
    // The comparison is case-sensitive, and an absent text equals neither name, so null and
    // unknown texts both end as no theme.
    if (text == QLatin1String("light"))
        return ColorTheme::light;
    if (text == QLatin1String("dark"))
        return ColorTheme::dark;
    return std::nullopt;
}

QString colorThemeName(ColorTheme theme)
{
    return theme == ColorTheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace gs
