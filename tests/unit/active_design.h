#pragma once

// The design in force as the tests read it: the registered design service's
// active preset, its colours and styles. The display itself reads them from
// the design snapshot it is handed.

#include "registry.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <optional>
#include <string_view>
#include <type_traits>

namespace gs {

inline ServiceVorlekDesign &designService()
{
    return registry().get<ServiceVorlekDesign>();
}

// Calls the callback of the active preset with its full block: classic,
// else modern, else basic (also when the preset is missing or unknown).
template<class Basic, class Classic, class Modern>
decltype(auto) configSwitch(Basic &&basic, Classic &&classic, Modern &&modern)
{
    const ServiceVorlekDesign &service = designService();
    const DesignConfig &config = service.designConfig();
    if (config.isClassic())
        return classic(service.classicBlock());
    if (config.isModern())
        return modern(service.modernBlock());
    return basic(service.basicBlock());
}

// The builder's result on the basic (modern) preset; an empty value otherwise.
template<class Builder>
auto onlyBasic(Builder &&builder)
{
    using Result = std::invoke_result_t<Builder, const DesignConfigBasic &>;
    return configSwitch(builder, [](const DesignConfigClassic &) { return Result{}; },
                        [](const DesignConfigModern &) { return Result{}; });
}
template<class Builder>
auto onlyModern(Builder &&builder)
{
    using Result = std::invoke_result_t<Builder, const DesignConfigModern &>;
    return configSwitch([](const DesignConfigBasic &) { return Result{}; },
                        [](const DesignConfigClassic &) { return Result{}; }, builder);
}

// Exact preset matches: false when the preset is missing, although
// configSwitch then takes the basic branch.
inline bool isBasic()
{
    return designService().designConfig().isBasic();
}

inline bool isModern()
{
    return designService().designConfig().isModern();
}

// The configured theme, else light for basic and modern, dark for classic.
inline ColorTheme getColorTheme()
{
    if (const auto theme = designService().designConfig().color_theme)
        return *theme;
    return configSwitch([](const DesignConfigBasic &) { return ColorTheme::light; },
                        [](const DesignConfigClassic &) { return ColorTheme::dark; },
                        [](const DesignConfigModern &) { return ColorTheme::light; });
}

inline bool isDark()
{
    return getColorTheme() == ColorTheme::dark;
}

inline bool isLight()
{
    return getColorTheme() == ColorTheme::light;
}

// Divider thickness: basic 1.0, classic 1.5, modern 2.0.
inline double dividerSize()
{
    return configSwitch([](const DesignConfigBasic &) { return 1.0; }, [](const DesignConfigClassic &) { return 1.5; },
                        [](const DesignConfigModern &) { return 2.0; });
}

// The active preset's text style and colour by JSON key; nothing for a key
// the preset does not have.
inline std::optional<TextStyle> activeTextStyle(std::string_view key)
{
    return configSwitch([key](const DesignPresetBlock &b) { return b.textStyle(key); },
                        [key](const DesignPresetBlock &b) { return b.textStyle(key); },
                        [key](const DesignPresetBlock &b) { return b.textStyle(key); });
}

inline std::optional<QColor> activeColor(std::string_view key)
{
    return configSwitch([key](const DesignPresetBlock &b) { return b.color(key); },
                        [key](const DesignPresetBlock &b) { return b.color(key); },
                        [key](const DesignPresetBlock &b) { return b.color(key); });
}

// "basic", "classic" or "modern": the branch configSwitch takes.
inline QString activePresetName()
{
    return configSwitch([](const DesignConfigBasic &) { return QStringLiteral("basic"); },
                        [](const DesignConfigClassic &) { return QStringLiteral("classic"); },
                        [](const DesignConfigModern &) { return QStringLiteral("modern"); });
}

} // namespace gs
