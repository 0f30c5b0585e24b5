#pragma once

#include "vorlek_core/models/build_config.h"
#include "vorlek_core/models/design_config.h"
#include "vorlek_core/models/localization.h"

#include <functional>
#include <optional>

namespace gs {

// The preference of the debug screen that limits the design to the built-in
// default (plus the preset and theme overrides).
inline constexpr auto kKeyUseDefaultConfig = "ServiceVorlekDebug.keyUseDefaultConfig";

// Owns the running display's DesignConfig: the design configurations of the
// build configuration merged over the built-in default, with the language
// overrides, the light or dark palette and the top-level colour and font
// overlays applied.
class ServiceVorlekDesign {
public:
    // Each asked when the design is merged or changed; a missing one reads as
    // nothing set (no build configuration, no localization, the switch off)
    // or, for the announcement, as nobody listening.
    struct Links {
        std::function<const BuildConfig *()> buildConfig{};
        std::function<Localization()> localization{};
        // The debug screen's switch to the built-in default design only.
        std::function<bool()> useDefaultConfig{};
        // Tells the screens that an override changed the design.
        std::function<void()> announceUpdate{};
    };

    explicit ServiceVorlekDesign(Links links);

    // Preset "basic", three empty preset blocks, nothing else.
    static const DesignConfig &defaultDesignConfig();

    const DesignConfig &designConfig() const { return m_designConfig; }
    std::optional<QString> preset() const { return m_preset; }
    std::optional<QString> colorTheme() const { return m_colorTheme; }

    // The merged configuration; does not store it. The one-argument form
    // takes the build configuration and localization from the links.
    // Throws JsonDecodeError when the merged document does not read.
    DesignConfig createDesignConfig(const std::optional<DesignConfig> &config) const;
    DesignConfig createDesignConfig(const std::optional<DesignConfig> &config, const BuildConfig &buildConfig,
                                    const Localization &localization) const;

    // Recomputes the configuration; on failure the current one stays and
    // the error is thrown. Posts no event.
    void onBuildConfigUpdate();
    void onBuildConfigUpdate(const BuildConfig &buildConfig, const Localization &localization);

    // Store (nothing clears) an override, recompute, post EventDesignUpdate.
    void setDesignConfigType(const std::optional<QString> &preset);
    void setDesignConfigColor(const std::optional<QString> &colorTheme);

    // The three preset blocks as full blocks on the palette of the theme.
    static DesignConfig applyColorTheme(const DesignConfig &config);

    // The preset blocks as full blocks (missing members from the defaults).
    const DesignConfigBasic &basicBlock() const { return m_basic; }
    const DesignConfigClassic &classicBlock() const { return m_classic; }
    const DesignConfigModern &modernBlock() const { return m_modern; }

    // The design configuration's JSON text with credential values masked.
    static QString loggableText(const DesignConfig &config);

private:
    void setDesignConfig(DesignConfig config);
    const BuildConfig &currentBuildConfig(BuildConfig &none) const;
    Localization currentLocalization() const;
    template<class Update>
    void changeOverride(std::optional<QString> &field, const std::optional<QString> &value, Update update);

    Links m_links;
    DesignConfig m_designConfig;
    DesignConfigBasic m_basic;
    DesignConfigClassic m_classic;
    DesignConfigModern m_modern;
    std::optional<QString> m_preset;
    std::optional<QString> m_colorTheme;
};

} // namespace gs
