/*
 * Copies the design's configuration, the chosen preset's block and the display measure into one
 * value, so later lookups read this copy and not the services. Keys go through the block: a
 * snapshot without one gives no style and a transparent colour. Text sizes stay in design units in
 * the block and are scaled when a style is read.
 */
#include "design_snapshot.h"

#include "services/service_display_scale.h"
#include "vorlek_core/services/service_vorlek_design.h"

namespace gs {

DisplayMeasure DisplayMeasure::of(const ServiceDisplayScale &scale)
{
    return DisplayMeasure{scale.widthFactor(), scale.heightFactor(), scale.fontFactor(), scale.isWideScreen()};
}

DesignSnapshot DesignSnapshot::of(const ServiceVorlekDesign &design, DisplayMeasure measure)
{
    DesignSnapshot snapshot;
    snapshot.config = design.designConfig();
    if (snapshot.config.isClassic()) {
        snapshot.preset = Preset::classic;
        snapshot.block = std::make_shared<DesignConfigClassic>(design.classicBlock());
    } else if (snapshot.config.isModern()) {
        snapshot.preset = Preset::modern;
        snapshot.block = std::make_shared<DesignConfigModern>(design.modernBlock());
    } else {
        snapshot.block = std::make_shared<DesignConfigBasic>(design.basicBlock());
    }
    const std::optional<ColorTheme> &theme = snapshot.config.color_theme;
    // Needs the preset chosen above, which decides when no theme is set; a configured theme wins,
    // so classic with a light theme gives false.
    snapshot.dark = theme ? *theme == ColorTheme::dark : snapshot.preset == Preset::classic;
    snapshot.measure = measure;
    return snapshot;
}

std::optional<QColor> DesignSnapshot::colorIfAny(std::string_view key) const
{
    return block ? block->color(key) : std::nullopt;
}

QColor DesignSnapshot::color(std::string_view key) const
{
    return colorIfAny(key).value_or(QColor(Qt::transparent));
}

std::optional<TextStyle> DesignSnapshot::textStyle(std::string_view key) const
{
    return block ? block->textStyle(key) : std::nullopt;
}

TextStyle DesignSnapshot::scaled(TextStyle style) const
{
    // The result is already in display units, so a second pass would scale it twice: 20 at factor
    // 1.5 gives 30, then 45.
    style.fontSize = measure.f(style.fontSize.value_or(28));
    return style;
}

QString DesignSnapshot::presetName() const
{
    return byPreset(QStringLiteral("basic"), QStringLiteral("classic"), QStringLiteral("modern"));
}

QString DesignSnapshot::upper(const QString &text) const
{
    return config.isDefaultUpperCase() ? toUpperCaseFull(text) : text;
}

} // namespace gs
