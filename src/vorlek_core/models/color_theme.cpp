/*
 * Converts between theme texts and the enum.
 */
#include "color_theme.h"

namespace gs {

std::optional<ColorTheme> colorThemeFromText(const std::optional<QString> &text)
{
    // The comparison is exact, so "Dark" gives nothing, and neither does an absent text.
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
