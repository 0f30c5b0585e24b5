#include "design_bridge.h"

#include "models/events.h"
#include "services/service_assets.h"
#include "registry.h"
#include "services/service_display_scale.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/design_font.h"

namespace gs {

namespace {

std::string keyOf(const QString &key)
{
    return key.toStdString();
}

const DesignPresetBlock &activeBlock()
{
    return configSwitch([](const DesignPresetBlock &b) -> const DesignPresetBlock & { return b; },
                        [](const DesignPresetBlock &b) -> const DesignPresetBlock & { return b; },
                        [](const DesignPresetBlock &b) -> const DesignPresetBlock & { return b; });
}

QString keyText(std::string_view key)
{
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

std::optional<TextStyle> scaledStyle(const QString &key)
{
    const auto style = activeTextStyle(keyOf(key));
    return style ? std::optional(scaledTextStyle(*style)) : std::nullopt;
}

} // namespace

DesignBridge::DesignBridge(std::shared_ptr<ServiceVorlekDesign> design, std::shared_ptr<ServiceDisplayScale> scale,
                           QObject *parent)
    : QObject(parent), m_design(std::move(design)), m_scale(std::move(scale))
{
    auto &r = registry();
    if (r.isRegistered<ToolsEventBus>())
        m_subscription = ScopedSubscription(r.get<ToolsEventBus>().subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { Q_EMIT changed(); }));
    // Text sizes follow the display scale.
    m_scaleListener = m_scale->addListener([this] { Q_EMIT changed(); });
}

DesignBridge::~DesignBridge()
{
    m_scale->removeListener(m_scaleListener);
}

DesignBridge *DesignBridge::create(QQmlEngine *, QJSEngine *)
{
    auto &r = registry();
    if (!r.isRegistered<ServiceVorlekDesign>())
        r.registerSingleton<ServiceVorlekDesign>(std::make_shared<ServiceVorlekDesign>());
    if (!r.isRegistered<ServiceDisplayScale>())
        r.registerSingleton<ServiceDisplayScale>(std::make_shared<ServiceDisplayScale>());
    return new DesignBridge(r.getShared<ServiceVorlekDesign>(), r.getShared<ServiceDisplayScale>());
}

QString DesignBridge::preset() const
{
    return activePresetName();
}

QString DesignBridge::theme() const
{
    return colorThemeName(getColorTheme());
}

bool DesignBridge::isDark() const
{
    return gs::isDark();
}

bool DesignBridge::isLight() const
{
    return gs::isLight();
}

bool DesignBridge::isBasic() const
{
    return gs::isBasic();
}

bool DesignBridge::isClassic() const
{
    return m_design->designConfig().isClassic();
}

bool DesignBridge::isModern() const
{
    return gs::isModern();
}

bool DesignBridge::caps() const
{
    return m_design->designConfig().isDefaultUpperCase();
}

double DesignBridge::dividerSize() const
{
    return gs::dividerSize();
}

QVariantMap DesignBridge::colors() const
{
    QVariantMap map;
    const DesignPresetBlock &block = activeBlock();
    for (std::string_view key : block.layout().colorKeys)
        map.insert(keyText(key), block.color(key).value_or(QColor(Qt::transparent)));
    return map;
}

QVariantMap DesignBridge::textStyles() const
{
    QVariantMap map;
    for (std::string_view key : activeBlock().layout().textStyleKeys)
        map.insert(keyText(key), textStyle(keyText(key)));
    return map;
}

QVariantMap DesignBridge::fonts() const
{
    QVariantMap map;
    for (std::string_view key : activeBlock().layout().textStyleKeys)
        map.insert(keyText(key), font(keyText(key)));
    return map;
}

double DesignBridge::buttonBorderRadius() const
{
    const auto &radius = m_design->designConfig().button_border_radius;
    if (radius)
        return *radius;
    return isBasic() ? 4.0 : 0.0;
}

QVariant DesignBridge::buttonPrimaryTextColor() const
{
    const auto &color = m_design->designConfig().button_primary_text_color;
    return color ? QVariant(*color) : QVariant();
}

QVariantMap DesignBridge::preloader() const
{
    const auto &file = m_design->designConfig().preloader_file;
    if (!file || file->isEmpty())
        return {{QStringLiteral("kind"), QStringLiteral("dots")}};
    // Only the file name counts: the picture is one of the packaged images.
    const QString path = QStringLiteral("assets/images/") + file->section(QLatin1Char('/'), -1);
    const QString lower = path.toLower();
    const bool picture = lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"));
    const bool svg = lower.endsWith(QLatin1String(".svg"));
    if (!picture && !svg)
        return {{QStringLiteral("kind"), QStringLiteral("dots")}};
    auto &reg = registry();
    const bool exists = reg.isRegistered<ServiceAssets>() && reg.get<ServiceAssets>().isAssetExists(path);
    if (!exists)
        return {{QStringLiteral("kind"), QStringLiteral("none")}};
    return {{QStringLiteral("kind"), picture ? QStringLiteral("image") : QStringLiteral("svg")},
            {QStringLiteral("source"), QStringLiteral("qrc:/") + path}};
}

QColor DesignBridge::progressBackdrop() const
{
    if (const auto &tone = m_design->designConfig().preloader_tone)
        return *tone;
    return dialogBackdrop();
}

QColor DesignBridge::dialogBackdrop() const
{
    QColor c = isClassic() ? color(QStringLiteral("superdark")) : isModern() ? color(QStringLiteral("plain_1")) : color(QStringLiteral("plain_2"));
    c.setAlpha(isClassic() ? 204 : 102);
    return c;
}

QColor DesignBridge::dialogPanel() const
{
    if (isBasic())
        return color(QStringLiteral("plain_1"));
    if (isModern() && isDark())
        return color(QStringLiteral("basic_1"));
    return color(QStringLiteral("basic_3"));
}

QColor DesignBridge::color(const QString &key) const
{
    return activeColor(keyOf(key)).value_or(QColor(Qt::transparent));
}

QVariantMap DesignBridge::textStyle(const QString &key, const QString &colorKey) const
{
    const auto style = scaledStyle(key);
    if (!style)
        return {};
    std::optional<QColor> color;
    if (!colorKey.isEmpty())
        color = this->color(colorKey);
    return textStyleMap(*style, color);
}

QFont DesignBridge::font(const QString &key) const
{
    const auto style = scaledStyle(key);
    return style ? fontOf(*style) : QFont(QString::fromLatin1(kFallbackFontFamily));
}

} // namespace gs
