/*
 * Merges design settings from several sources into one configuration and keeps the result for the
 * screens. A build configuration update or a changed override leads to `createDesignConfig`, which
 * works on JSON: it merges top-level keys by priority, writes the language values into the preset
 * blocks, then decodes the document, fills the blocks from a palette and lays the shared font and
 * colour styles over the selected one. `setDesignConfig` then replaces the stored configuration
 * and its three full blocks. Overrides stay in the object, so later merges apply them again.
 */
#include "service_vorlek_design.h"

#include "logger/logger.h"
#include "rest/mask.h"

namespace gs {

namespace {

constexpr const char *kLanguageCode = "ru";
constexpr const char *kPresetKeys[] = {"design_config_basic", "design_config_classic", "design_config_modern"};

QString text(const Json &json)
{
    return qStringOf(json.dump());
}

// First wins: a key is taken from the first source that has it; nested
// objects are never merged.
Json mergeFirstWins(std::initializer_list<const Json *> sources)
{
    // For example {"a":{"x":1}} before {"a":{"y":2},"b":3} gives {"a":{"x":1},"b":3}. Presence
    // decides, not content: a key holding null in an earlier source also hides the later ones.
    Json merged = Json::object();
    for (const Json *source : sources)
        for (auto it = source->begin(); it != source->end(); ++it)
            if (!merged.contains(it.key()))
                merged[it.key()] = it.value();
    return merged;
}

Json deepCopy(const Json &json)
{
    return Json::parse(json.dump());
}

// The block's "ru" text styles replace its own, in the raw JSON, so any key
// of the block can be replaced this way. Logged as `caller`, the merge it is a step of.
void applyLanguageOverrides(Json &merged, const QString &caller)
{
    const auto info = [&caller](const QString &message) { logWithCaller(LogLevel::Info, caller, message); };
    info(QStringLiteral("languageCode[") + QLatin1String(kLanguageCode) + QLatin1Char(']'));
    // All three blocks are rewritten, not only the selected preset's. For a block that is absent
    // or not an object, `empty` yields no overrides, so `merged` gains no new block.
    for (const char *presetKey : kPresetKeys) {
        Json empty = Json::object();
        Json *block = &empty;
        if (auto it = merged.find(presetKey); it != merged.end() && it->is_object())
            block = &*it;
        // A copy, because the loop below writes into the same block: an override named "languages"
        // would otherwise replace the object being iterated.
        Json overrides = Json::object();
        if (auto languages = block->find("languages"); languages != block->end() && languages->is_object())
            if (auto ru = languages->find(kLanguageCode); ru != languages->end() && ru->is_object())
                overrides = *ru;
        info(QStringLiteral("overrides[") + text(overrides) + QLatin1Char(']'));
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            const auto current = block->find(it.key());
            const QString was = current == block->end() ? QStringLiteral("null") : text(*current);
            info(QStringLiteral("Замена key[") + qStringOf(it.key()) + QStringLiteral("]     [") + was + QStringLiteral("] -> [")
                 + text(it.value()) + QLatin1Char(']'));
            (*block)[it.key()] = it.value();
        }
    }
}

// The block's own members come first and the palette fills only the gaps; what neither has comes
// from a default `Full`. A block that sets one colour keeps it.
template<class Full, class Optional>
Full themed(const std::optional<Optional> &block, const Optional &palette)
{
    const Json own = block ? block->toJson() : Json::object();
    const Json paletteJson = palette.toJson();
    return Full::fromOptional(Optional::fromJson(mergeFirstWins({&own, &paletteJson})), Full());
}

template<class Full, class Optional>
Full fullOf(const std::optional<Optional> &block)
{
    static const Full defaults;
    return Full::fromOptional(block.value_or(Optional()), defaults);
}

template<class Optional>
std::optional<Optional> overlaid(const std::optional<Optional> &block, const DesignConfig &config)
{
    if (!block)
        return block;
    return block->copyWithFontStyle(config.font_styles).copyWithColorStyle(config.color_styles);
}

} // namespace

ServiceVorlekDesign::ServiceVorlekDesign(Links links) : m_links(std::move(links))
{
    setDesignConfig(defaultDesignConfig());
}

const DesignConfig &ServiceVorlekDesign::defaultDesignConfig()
{
    static const DesignConfig config = [] {
        DesignConfig c;
        c.preset = QStringLiteral("basic");
        c.design_config_basic = DesignConfigBasicOptional();
        c.design_config_classic = DesignConfigClassicOptional();
        c.design_config_modern = DesignConfigModernOptional();
        return c;
    }();
    return config;
}

// The result refers to the link's object or to the caller's `none`, so `none` must outlive every
// use of it.
const BuildConfig &ServiceVorlekDesign::currentBuildConfig(BuildConfig &none) const
{
    const BuildConfig *current = m_links.buildConfig ? m_links.buildConfig() : nullptr;
    return current ? *current : none;
}

Localization ServiceVorlekDesign::currentLocalization() const
{
    return m_links.localization ? m_links.localization() : Localization();
}

DesignConfig ServiceVorlekDesign::createDesignConfig(const std::optional<DesignConfig> &config) const
{
    BuildConfig none;
    return createDesignConfig(config, currentBuildConfig(none), currentLocalization());
}

DesignConfig ServiceVorlekDesign::createDesignConfig(const std::optional<DesignConfig> &config,
                                                     const BuildConfig &buildConfig,
                                                     const Localization &localization) const
{
    logI(QStringLiteral("вызван"));
    Json overrides = Json::object();
    if (m_colorTheme)
        overrides["color_theme"] = jsonString(*m_colorTheme);
    if (m_preset)
        overrides["preset"] = jsonString(*m_preset);
    const Json defaults = defaultDesignConfig().toJson();

    Json merged;
    if (m_links.useDefaultConfig && m_links.useDefaultConfig()) {
        merged = mergeFirstWins({&overrides, &defaults});
    } else {
        const Json given = config ? config->toJson() : Json::object();
        const Json local = localization.designConfig.toJson();
        const Json general = buildConfig.generalConfig.designConfig.toJson();
        // Highest priority first. With the preset override "modern" and "classic" in `config`, the
        // result is "modern". A preset block in one source hides the same block of all later
        // sources completely.
        merged = mergeFirstWins({&overrides, &given, &local, &general, &defaults});
    }
    merged = deepCopy(merged);
    // Must come before the palette: written into the block now, a language value counts as the
    // block's own in `themed` and wins over the palette's.
    applyLanguageOverrides(merged, GS_CALLER_NAME());

    const DesignConfig themed = applyColorTheme(DesignConfig::fromJson(deepCopy(merged)));
    // At most one block is set here, the selected preset's, so the font and colour overlays are
    // laid over that one alone.
    DesignConfigPresetBlocks blocks;
    if (themed.isBasic())
        blocks.basic = overlaid(themed.design_config_basic, themed);
    else if (themed.isClassic())
        blocks.classic = overlaid(themed.design_config_classic, themed);
    else if (themed.isModern())
        blocks.modern = overlaid(themed.design_config_modern, themed);
    DesignConfig result = themed.copyWith(blocks);
    logI(QStringLiteral("результат ") + loggableText(result));
    return result;
}

// A theme that is neither dark nor light falls to a different side per preset: basic and modern
// take the light palette, classic the dark one. That is why classic tests `light` while the others
// test `dark`.
DesignConfig ServiceVorlekDesign::applyColorTheme(const DesignConfig &config)
{
    const bool dark = config.color_theme == ColorTheme::dark;
    const bool light = config.color_theme == ColorTheme::light;
    DesignConfigPresetBlocks blocks;
    blocks.basic = std::optional<DesignConfigBasicOptional>(themed<DesignConfigBasic>(
        config.design_config_basic, dark ? DesignConfigBasicOptional::dark() : DesignConfigBasicOptional::light()));
    blocks.classic = std::optional<DesignConfigClassicOptional>(themed<DesignConfigClassic>(
        config.design_config_classic, light ? DesignConfigClassicOptional::light() : DesignConfigClassicOptional::dark()));
    blocks.modern = std::optional<DesignConfigModernOptional>(themed<DesignConfigModern>(
        config.design_config_modern, dark ? DesignConfigModernOptional::dark() : DesignConfigModernOptional::light()));
    return config.copyWith(blocks);
}

void ServiceVorlekDesign::onBuildConfigUpdate()
{
    BuildConfig none;
    onBuildConfigUpdate(currentBuildConfig(none), currentLocalization());
}

void ServiceVorlekDesign::onBuildConfigUpdate(const BuildConfig &buildConfig, const Localization &localization)
{
    logI(QStringLiteral("вызван"));
    // Exactly one brand puts that brand's design above the localization's and the build
    // configuration's. With none or several, no brand is chosen and `config` stays empty.
    std::optional<DesignConfig> config;
    if (localization.brands.size() == 1)
        config = localization.brands.front().designConfig;
    setDesignConfig(createDesignConfig(config, buildConfig, localization));
    logI(QStringLiteral("результат ") + loggableText(m_designConfig));
}

// `field` is the member itself and is assigned before `update` runs, because the merge reads the
// override from there. The announcement comes last, so listeners find the new configuration and
// hear nothing of a failed merge.
template<class Update>
void ServiceVorlekDesign::changeOverride(std::optional<QString> &field, const std::optional<QString> &value, Update update)
{
    const std::optional<QString> previous = field;
    field = value;
    try {
        update();
    } catch (...) {
        // The override belongs with the configuration it produced.
        field = previous;
        throw;
    }
    if (m_links.announceUpdate)
        m_links.announceUpdate();
}

void ServiceVorlekDesign::setDesignConfigType(const std::optional<QString> &preset)
{
    changeOverride(m_preset, preset, [this] { onBuildConfigUpdate(); });
}

void ServiceVorlekDesign::setDesignConfigColor(const std::optional<QString> &colorTheme)
{
    changeOverride(m_colorTheme, colorTheme, [this] { onBuildConfigUpdate(); });
}

QString ServiceVorlekDesign::loggableText(const DesignConfig &config)
{
    return text(maskJson(config.toJson()));
}

// The full blocks are read out of `config` before the last line moves it away. Writing all four
// members here keeps them in step.
void ServiceVorlekDesign::setDesignConfig(DesignConfig config)
{
    m_basic = fullOf<DesignConfigBasic>(config.design_config_basic);
    m_classic = fullOf<DesignConfigClassic>(config.design_config_classic);
    m_modern = fullOf<DesignConfigModern>(config.design_config_modern);
    m_designConfig = std::move(config);
}

} // namespace gs
