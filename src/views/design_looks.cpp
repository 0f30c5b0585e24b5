#include "design_looks.h"

#include "home/design_snapshot.h"
#include "home/order_view.h"

#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"

#include <cmath>

namespace gs {

namespace {

enum class Preset { Basic, Classic, Modern };

QString keyText(std::string_view key)
{
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Reads the active preset's block by key; transparent or an empty style for
// a key the preset does not have. Text sizes are on the display in hand.
struct Palette {
    const DesignSnapshot &design;
    const DesignPresetBlock &block = *design.block;

    QColor operator()(std::string_view key) const { return block.color(key).value_or(QColor(Qt::transparent)); }

    TextStyle style(std::string_view key) const { return design.scaled(block.textStyle(key).value_or(TextStyle{})); }
    TextLook look(std::string_view key, const QColor &color, std::optional<double> weight = {}) const
    {
        TextStyle s = style(key);
        if (weight)
            s = withWeight(std::move(s), *weight);
        return TextLook::of(s, color);
    }
};

QVariantMap preloaderOf(const DesignConfig &config, const DesignLooks::PackagedLink &packaged)
{
    const auto &file = config.preloader_file;
    const auto kind = [](const char *k) { return QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(k)}}; };
    if (!file || file->isEmpty())
        return kind("dots");
    // Only the file name counts: the picture is one of the packaged images.
    const QString path = QStringLiteral("assets/images/") + file->section(QLatin1Char('/'), -1);
    const QString lower = path.toLower();
    const bool picture = lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"));
    const bool svg = lower.endsWith(QLatin1String(".svg"));
    if (!picture && !svg)
        return kind("dots");
    if (!packaged || !packaged(path))
        return kind("none");
    QVariantMap map = kind(picture ? "image" : "svg");
    map.insert(QStringLiteral("source"), QStringLiteral("qrc:/") + path);
    return map;
}

} // namespace

TextLook TextLook::of(const TextStyle &style, const QColor &color)
{
    TextLook look;
    look.font = fontOf(style);
    look.color = color;
    look.letterSpacing = style.letterSpacing.value_or(0);
    // The design gives line height as a factor of the font size.
    if (style.height && style.fontSize)
        look.lineHeight = *style.height * *style.fontSize;
    return look;
}

TextLook TextLook::of(const StyledText &text)
{
    return of(text.style, text.color);
}

DesignLooks DesignLooks::decide(const DesignSnapshot &design, const PackagedLink &packaged)
{
    const DesignConfig &config = design.config;
    // The one place the preset is decided: the design's own switch.
    const Preset preset = design.byPreset(Preset::Basic, Preset::Classic, Preset::Modern);
    const Palette c{design};
    const bool dark = design.dark;
    const auto pick = [preset](auto basic, auto classic, auto modern) {
        return preset == Preset::Basic ? basic : preset == Preset::Classic ? classic : modern;
    };

    DesignLooks looks;
    looks.preset = pick(QStringLiteral("basic"), QStringLiteral("classic"), QStringLiteral("modern"));
    looks.theme = colorThemeName(dark ? ColorTheme::dark : ColorTheme::light);
    looks.isDark = dark;
    looks.caps = config.isDefaultUpperCase();
    for (std::string_view key : c.block.layout().colorKeys)
        looks.colors.insert(keyText(key), c(key));
    for (std::string_view key : c.block.layout().textStyleKeys)
        looks.styles.insert(keyText(key), QVariant::fromValue(c.look(key, QColor())));
    looks.preloader = preloaderOf(config, packaged);

    // Dialogs: the backdrop is also the progress overlay's unless the brand tones it.
    DialogLook &dialog = looks.dialog;
    dialog.backdrop = pick(withAlpha(c("plain_2"), 102), withAlpha(c("superdark"), 204), withAlpha(c("plain_1"), 102));
    dialog.panel = pick(c("plain_1"), c("basic_3"), dark ? c("basic_1") : c("basic_3"));
    dialog.progressBackdrop = config.preloader_tone.value_or(dialog.backdrop);
    // The presets name no text colour for the panel, whose fill follows the theme.
    QList<QColor> candidates;
    for (const char *key : {"basic_3", "basic_1", "plain_2", "plain_1", "dark_1"})
        if (const auto color = c.block.color(key))
            candidates << *color;
    dialog.text = mostReadable(dialog.panel, candidates);

    ControlsLook &controls = looks.controls;
    controls.icon = pick(c("basic_3"), c("basic_2"), c("basic_3"));
    controls.divider = pick(c("basic_2"), c("secondary"), c("basic_2"));
    controls.dividerEmphasised = pick(c("basic_2"), c("secondary"), c("basic_3"));
    controls.dividerSize = pick(1.0, 1.5, 2.0);
    controls.dots = pick(c("general"), c("general"), c("secondary"));
    controls.dotsRound = preset != Preset::Modern;
    controls.shimmer = withAlpha(c("basic_2"), 77);
    controls.shimmerHighlight = withAlpha(c("basic_2"), 153);
    // Modern's icon colour is its light panel's fill: the close icon would vanish.
    dialog.closeIcon = contrastRatio(controls.icon, dialog.panel) >= 3.0 ? controls.icon : dialog.text;

    ButtonLook &button = looks.button;
    button.fill = pick(c("general"), c("general"), c("secondary"));
    button.fillDisabled = pick(c("basic_1"), c("secondary"), c("dark_1"));
    QColor label = pick(c("basic_1"), c("basic_3"), dark ? c("basic_1") : c("basic_3"));
    QColor labelDisabled = pick(c("basic_2"), c("basic_3"), label);
    if (config.button_primary_text_color)
        label = labelDisabled = *config.button_primary_text_color;
    button.veil = preset == Preset::Modern ? withAlpha(c("plain_1"), 26) : QColor(Qt::transparent);
    button.radius = config.button_border_radius.value_or(preset == Preset::Basic ? 4.0 : 0.0);
    button.borderWidth = controls.dividerSize;
    const char *labelKey = preset == Preset::Classic ? "small_2" : "medium";
    button.labelStyle = c.look(labelKey, label);
    button.labelStyleDisabled = c.look(labelKey, labelDisabled);
    // The outlined button stands on dialog panels; its text must read there.
    button.outline = readableVariant(c("general"), dialog.panel);

    AlertLook &alert = looks.alert;
    alert.errorFirst = preset != Preset::Basic;
    alert.errorAlignment = preset == Preset::Basic ? Qt::AlignLeft : Qt::AlignHCenter;
    alert.secondaryOutlined = preset == Preset::Basic;
    alert.errorStyle = c.look("small_2", readableVariant(c("error"), dialog.panel),
                              preset == Preset::Modern ? std::nullopt : std::optional(600.0));
    // Basic and modern name their own title weights; classic keeps the style's.
    std::optional<double> titleWeight;
    if (preset != Preset::Classic)
        titleWeight = preset == Preset::Basic ? 500.0 : 800.0;
    alert.titleStyle = c.look("name", dialog.text, titleWeight);
    alert.messageStyle = c.look("medium", dialog.text);
    alert.debugStyle = c.look("small_2", QColor(Qt::red));

    FieldLook &field = looks.field;
    field.textStyle = c.look("medium", dialog.text);
    field.hintStyle = c.look("medium", readableVariant(c("basic_2"), dialog.panel));
    field.errorLineStyle = c.look(preset == Preset::Modern ? "small_2" : "small",
                                  readableVariant(pick(c("general_v2"), c("secondary"), c("basic_1")), dialog.panel));
    field.errorLineErrorStyle = field.errorLineStyle;
    field.errorLineErrorStyle.color = readableVariant(c("error"), dialog.panel);
    field.underline = c("basic_2");
    field.underlineError = c("error");
    field.focus = pick(c("basic_3"), c("dark_1"), c("dark_1"));

    ServiceLook &serviceLook = looks.service;
    if (preset == Preset::Basic) {
        // Basic sets the connect message narrower and lighter, 44 px between
        // lines at the design's size (20 when the style names none).
        TextStyle message = c.style("medium");
        const double designSize = c.block.textStyle("medium").value_or(TextStyle{}).fontSize.value_or(20);
        message = withWeight(std::move(message), 500);
        std::erase_if(message.fontVariations, [](const FontVariation &v) { return v.axis == QLatin1String("wdth"); });
        message.fontVariations.push_back(FontVariation{QStringLiteral("wdth"), 80});
        message.height = 44.0 / designSize;
        serviceLook.connectMessageStyle = TextLook::of(message, dialog.text);
    } else {
        serviceLook.connectMessageStyle = alert.messageStyle;
    }
    serviceLook.pinLabelStyle = c.look(preset == Preset::Modern ? "small_2" : "small",
                                   readableVariant(pick(c("error"), c("general"), c("secondary")), dialog.panel));
    serviceLook.pinCellStyle = c.look("basic", dialog.text);
    serviceLook.pinEntered = readableVariant(button.fill, dialog.panel, 3.0);
    serviceLook.pinNext = field.focus;
    serviceLook.pinRest = c("basic_2");

    // Black for basic, white for classic and modern, unless it would vanish
    // into the screen behind it (basic's dark theme, classic's light one).
    const QColor behind = HomeLook::decide(design).background;
    QColor bug = pick(QColor(Qt::black), QColor(Qt::white), QColor(Qt::white));
    const QColor other = bug == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
    if (contrastRatio(bug, behind) < 3.0 && contrastRatio(other, behind) > contrastRatio(bug, behind))
        bug = other;
    looks.debugOverlay.icon = bug;
    looks.debugOverlay.background = withAlpha(bug, 31);
    return looks;
}

} // namespace gs
