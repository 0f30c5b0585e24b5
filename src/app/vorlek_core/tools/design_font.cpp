/*
 * Turns a TextStyle into a QFont for C++ drawing or a map of plain values for QML. Both take
 * family, weight and stretch from the same helpers, so the two outputs agree on them. Line height
 * appears in the map alone, as QFont has no such property.
 */
#include "design_font.h"

#include <QtGlobal>
#include <cmath>

namespace gs {

namespace {

QStringList familiesOf(const TextStyle &style)
{
    QStringList families{style.fontFamily};
    families << style.fontFamilyFallback << QString::fromLatin1(kFallbackFontFamily);
    families.removeAll(QString());
    families.removeDuplicates();
    return families;
}

int weightOf(const TextStyle &style)
{
    const auto wght = style.variation(QStringLiteral("wght"));
    // QFont accepts weights from 1 to 1000: 450.6 becomes 451 and 1200 becomes 1000.
    return wght ? qBound(1, int(std::lround(*wght)), 1000) : int(QFont::Normal);
}

int stretchOf(const TextStyle &style)
{
    const auto wdth = style.variation(QStringLiteral("wdth"));
    return wdth ? qBound(1, int(std::lround(*wdth)), 4000) : int(QFont::Unstretched);
}

int pixelSizeOf(const TextStyle &style)
{
    // QFont needs a pixel size above zero, so a missing or zero size becomes 1.
    return qMax(1, int(std::lround(style.fontSize.value_or(0))));
}

} // namespace

QFont fontOf(const TextStyle &style)
{
    QFont font;
    font.setFamilies(familiesOf(style));
    font.setPixelSize(pixelSizeOf(style));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing.value_or(0));
    font.setWeight(QFont::Weight(weightOf(style)));
    font.setStretch(stretchOf(style));
    return font;
}

QVariantMap textStyleMap(const TextStyle &style, const std::optional<QColor> &color)
{
    const QStringList families = familiesOf(style);
    // The size keeps its fraction here: 17.6 stays 17.6, where fontOf rounds it to 18.
    QVariantMap map{
        {QStringLiteral("family"), families.value(0)},
        {QStringLiteral("families"), families},
        {QStringLiteral("pixelSize"), style.fontSize.value_or(pixelSizeOf(style))},
        {QStringLiteral("letterSpacing"), style.letterSpacing.value_or(0)},
        {QStringLiteral("lineHeight"), style.height.value_or(1.0)},
        {QStringLiteral("weight"), weightOf(style)},
        {QStringLiteral("stretch"), stretchOf(style)},
    };
    if (color)
        map.insert(QStringLiteral("color"), *color);
    return map;
}

} // namespace gs
