#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace gs {

// One axis of a variable font ("wght", "wdth") and its value.
struct FontVariation {
    QString axis;
    double value = 0;
    bool operator==(const FontVariation &) const = default;
};

// A brand text style. Colour and decoration belong to the view, not here.
struct TextStyle {
    QString fontFamily;
    QStringList fontFamilyFallback;
    std::optional<double> fontSize;
    // In logical pixels (the JSON form is a percentage of the size).
    std::optional<double> letterSpacing;
    // Line height as a factor of the font size.
    std::optional<double> height;
    std::vector<FontVariation> fontVariations;

    // The value of an axis; when it is listed twice the last one counts.
    std::optional<double> variation(const QString &axis) const
    {
        std::optional<double> found;
        for (const FontVariation &v : fontVariations)
            if (v.axis == axis)
                found = v.value;
        return found;
    }

    bool operator==(const TextStyle &) const = default;
};

} // namespace gs
