/*
 * Keeps the current design looks for QML, computed from a snapshot of the design service and the
 * display scale. A design update event or a scale change leads to decide(), which replaces the
 * looks and emits changed(). The text helpers work only on the look passed in and return a
 * shrunken copy or a measurement, leaving the stored looks alone.
 */
#include "design_bridge.h"

#include <algorithm>
#include <cmath>

#include "bridge_services.h"
#include "home/design_snapshot.h"
#include "models/events.h"
#include "registry.h"
#include "services/service_assets.h"
#include "services/service_display_scale.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/text_ink.h"

namespace gs {

// `design` and `scale` must not be null, as both are dereferenced here; without a bus only scale
// changes refresh the looks.
DesignBridge::DesignBridge(std::shared_ptr<ServiceVorlekDesign> design, std::shared_ptr<ServiceDisplayScale> scale, ToolsEventBus *bus,
                           DesignLooks::PackagedLink packaged, QObject *parent)
    : QObject(parent), m_design(std::move(design)), m_scale(std::move(scale)), m_packaged(std::move(packaged))
{
    if (bus)
        m_subscription = ScopedSubscription(bus->subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { decide(); }));
    // Text sizes follow the display scale.
    m_scaleListener = m_scale->addListener([this] { decide(); });
    // Computed directly rather than through decide(), as nothing can be connected to changed()
    // yet.
    m_looks = DesignLooks::decide(DesignSnapshot::of(*m_design, DisplayMeasure::of(*m_scale)), m_packaged);
}

DesignBridge::~DesignBridge()
{
    // The listener captures `this`, so it has to go before the bridge does.
    m_scale->removeListener(m_scaleListener);
}

DesignBridge *DesignBridge::create(QQmlEngine *, QJSEngine *)
{
    // Checked before the condition below, so that short-circuiting cannot skip it and two missing
    // services are both logged.
    const bool design = requireService<ServiceVorlekDesign>("Design", "ServiceVorlekDesign");
    if (!requireService<ServiceDisplayScale>("Design", "ServiceDisplayScale") || !design)
        return nullptr;
    auto &r = registry();
    // The packaged files are known once start-up has read them: asked at each decision.
    const auto packaged = [](const QString &path) {
        auto &reg = registry();
        // Until the asset service is registered, every path counts as not packaged.
        return reg.isRegistered<ServiceAssets>() && reg.get<ServiceAssets>().isAssetExists(path);
    };
    return new DesignBridge(r.getShared<ServiceVorlekDesign>(), r.getShared<ServiceDisplayScale>(),
                            r.isRegistered<ToolsEventBus>() ? &r.get<ToolsEventBus>() : nullptr, packaged);
}

void DesignBridge::decide()
{
    // Replaced before the signal, so handlers of changed() already read the new looks.
    m_looks = DesignLooks::decide(DesignSnapshot::of(*m_design, DisplayMeasure::of(*m_scale)), m_packaged);
    Q_EMIT changed();
}

bool DesignBridge::wantsDarkIcons(const QColor &color) const
{
    return isLightColor(color);
}

namespace {

// `look` shrunk by `scale`, size, line height and spacing alike.
TextLook shrunkBy(const TextLook &look, double scale)
{
    // Looks are only ever shrunk, never enlarged.
    if (scale >= 1)
        return look;
    TextLook shrunk = look;
    // Design looks are set in pixels (fontOf).
    const int size = std::max(1, look.font.pixelSize());
    // Whole pixels, rounded down, so the word fits after rounding too.
    const int fitted = std::max(1, int(std::floor(size * scale)));
    // Taken from the rounded size, not from `scale`, to keep the proportions: 32 px at 0.8 gives
    // 25 px and a ratio of 0.78125, so a line height of 40 becomes 31.25.
    const double ratio = double(fitted) / size;
    shrunk.font.setPixelSize(fitted);
    shrunk.font.setLetterSpacing(QFont::AbsoluteSpacing, look.font.letterSpacing() * ratio);
    shrunk.lineHeight = look.lineHeight * ratio;
    shrunk.letterSpacing = look.letterSpacing * ratio;
    return shrunk;
}

} // namespace

TextLook DesignBridge::withWordsWithin(const TextLook &look, const QString &text, double width) const
{
    return shrunkBy(look, wordsWithinScale(look.font, text, width));
}

TextLook DesignBridge::withLineWithin(const TextLook &look, const QString &text, double width) const
{
    return shrunkBy(look, lineWithinScale(look.font, text, width));
}

bool DesignBridge::fitsLine(const TextLook &look, const QString &text, double width) const
{
    // True exactly when withLineWithin() would return the look untouched.
    return lineWithinScale(look.font, text, width) >= 1;
}

double DesignBridge::inkLineHeight(const TextLook &look, const QString &text, double width, int wrapMode, int alignment) const
{
    // The gs:: prefix is needed because this method hides the free function of the same name. The
    // two ints are cast unchecked, so they must hold valid enum values.
    return gs::inkLineHeight(look.font, text, width, look.lineHeight, QTextOption::WrapMode(wrapMode), Qt::Alignment(alignment));
}

} // namespace gs
