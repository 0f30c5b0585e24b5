#pragma once

#include "vorlek_core/models/design_config.h"
#include "vorlek_core/models/text_style.h"
#include "vorlek_core/translate/app_translates.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace gs {

class ServiceDisplayScale;
class ServiceVorlekDesign;

// The display as the home screen's views measure it: design-canvas units to
// display units, and whether the canvas is the wide one.
struct DisplayMeasure {
    double widthFactor = 1.0;
    double heightFactor = 1.0;
    double fontFactor = 1.0;
    bool wide = false;

    double w(double x) const { return x * widthFactor; }
    double h(double x) const { return x * heightFactor; }
    double f(double x) const { return x * fontFactor; }
    // The whole view in display units: the design canvas (1024 x 768 wide,
    // else 768 x 768) scaled.
    double viewWidth() const { return w(wide ? 1024 : 768); }
    double viewHeight() const { return h(768); }

    static DisplayMeasure of(const ServiceDisplayScale &scale);
};

// What the home screen's views read of the design and the display, taken
// once per rebuild: a view is then a function of its data and this value,
// and a test builds one from a design of its own.
struct DesignSnapshot {
    enum class Preset { basic, classic, modern };

    DesignConfig config;
    // Classic, else modern, else basic (also for a missing or unknown preset).
    Preset preset = Preset::basic;
    // The configured theme; without one classic is dark, the others light.
    bool dark = false;
    // The active preset's block, full: every colour and text style by key.
    std::shared_ptr<const DesignPresetBlock> block{};
    DisplayMeasure measure{};
    // "https://" + the debug back end's host while its build configuration
    // is in use: the design's own pictures then come from there.
    std::optional<QString> placeholderImageBase{};
    // A dish picture's own corner colour, once its picture has loaded.
    std::function<std::optional<QColor>(const QString &url)> dishColor{};

    static DesignSnapshot of(const ServiceVorlekDesign &design, DisplayMeasure measure = {});

    // Transparent for a key the preset does not have.
    QColor color(std::string_view key) const;
    std::optional<QColor> colorIfAny(std::string_view key) const;
    // Nothing for a key the preset does not have.
    std::optional<TextStyle> textStyle(std::string_view key) const;
    // The style with its size scaled for the display (28 when it has none).
    TextStyle scaled(TextStyle style) const;
    // The preset's style by key, scaled; an empty one scaled for a missing key.
    TextStyle scaledStyle(std::string_view key) const { return scaled(textStyle(key).value_or(TextStyle{})); }

    template<class T>
    T byPreset(T basic, T classic, T modern) const
    {
        switch (preset) {
        case Preset::classic:
            return classic;
        case Preset::modern:
            return modern;
        case Preset::basic:
            break;
        }
        return basic;
    }
    // Calls the active preset's callback.
    template<class Basic, class Classic, class Modern>
    decltype(auto) onPreset(Basic &&basic, Classic &&classic, Modern &&modern) const
    {
        if (preset == Preset::classic)
            return classic();
        if (preset == Preset::modern)
            return modern();
        return basic();
    }
    // "basic", "classic" or "modern".
    QString presetName() const;

    // Upper-cased unless the design's `caps` is off.
    QString upper(const QString &text) const;
    QString upper(AppTranslates key) const { return upper(toString(key)); }
    // The dish picture's own colour, where one is known.
    std::optional<QColor> dishColorOf(const QString &url) const { return dishColor ? dishColor(url) : std::nullopt; }
};

} // namespace gs
