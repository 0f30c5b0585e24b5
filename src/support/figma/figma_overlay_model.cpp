#include "figma_overlay_model.h"

#include "figma_events.h"
#include "async.h"
#include "registry.h"
#include "tools/tools_storage.h"
#include "tools_figma.h"

#include <algorithm>

namespace gs {

FigmaOverlayModel::FigmaOverlayModel(QObject *parent) : QObject(parent)
{
    if (registry().isRegistered<ToolsEventBus>())
        m_subscription = ScopedSubscription(registry().get<ToolsEventBus>().subscribe<EventFigmaUpdate>([this](const EventFigmaUpdate &) { refresh(); }));
    refresh();
}

FigmaOverlayModel::~FigmaOverlayModel()
{
    stopNudge();
}

void FigmaOverlayModel::refresh()
{
    // Views drawn without the application's start-up (some tests) show the page alone.
    if (!registry().isRegistered<ToolsFigma>() || !registry().isRegistered<ToolsStorage>() || !registry().get<ToolsStorage>().isInitialised())
        return;
    auto &figma = registry().get<ToolsFigma>();
    m_enabled = figma.isFigmaEnabled();
    m_loading = figma.isLoading();
    m_error = figma.error();
    m_url = figma.getFigmaUrl();
    const QByteArray bytes = figma.image().value_or(QByteArray());
    // Decoded once per picture, not on every announcement.
    if (bytes != m_bytes) {
        m_bytes = bytes;
        m_frame = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    }
    Q_EMIT figmaChanged();
}

int FigmaOverlayModel::frameHeight() const
{
    if (m_frame.isNull() || m_frame.width() <= 0)
        return 0;
    return int(double(kFrameWidth) * m_frame.height() / m_frame.width() + 0.5);
}

QString FigmaOverlayModel::errorText() const
{
    if (m_loading || hasImage() || !m_error)
        return {};
    return *m_error;
}

void FigmaOverlayModel::setTopOffset(double value)
{
    const double clamped = std::clamp(value, kMinOffset, kMaxOffset);
    if (clamped == m_topOffset)
        return;
    m_topOffset = clamped;
    Q_EMIT topOffsetChanged();
}

QString FigmaOverlayModel::topOffsetText() const
{
    return QString::fromLatin1(kOffsetLabel) + QStringLiteral(": ") + QString::number(m_topOffset, 'f', 1);
}

void FigmaOverlayModel::setOpacity(double value)
{
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (clamped == m_opacity)
        return;
    m_opacity = clamped;
    Q_EMIT opacityChanged();
}

QString FigmaOverlayModel::opacityText() const
{
    return QString::fromLatin1(kOpacityLabel) + QStringLiteral(": ") + QString::number(m_opacity, 'f', 2);
}

void FigmaOverlayModel::hideControls()
{
    if (!m_controlsShown)
        return;
    m_controlsShown = false;
    Q_EMIT controlsShownChanged();
}

void FigmaOverlayModel::showControls()
{
    if (m_controlsShown)
        return;
    m_controlsShown = true;
    Q_EMIT controlsShownChanged();
}

void FigmaOverlayModel::moveBy(double delta)
{
    setTopOffset(m_topOffset + delta);
}

void FigmaOverlayModel::pressNudge(int direction)
{
    stopNudge();
    m_nudgeDirection = direction < 0 ? -1 : 1;
    m_holdTimer = clock().schedule(kHoldDelay, false, [this] {
        m_holdTimer.reset();
        m_repeatTimer = clock().schedule(kRepeatPeriod, true, [this] { moveBy(kRepeatStep * m_nudgeDirection); });
    });
}

void FigmaOverlayModel::releaseNudge()
{
    if (m_nudgeDirection == 0)
        return;
    // Let go before the hold began: one small step.
    if (m_holdTimer)
        moveBy(kStep * m_nudgeDirection);
    stopNudge();
}

void FigmaOverlayModel::stopNudge()
{
    if (m_holdTimer)
        clock().cancel(*m_holdTimer);
    if (m_repeatTimer)
        clock().cancel(*m_repeatTimer);
    m_holdTimer.reset();
    m_repeatTimer.reset();
    m_nudgeDirection = 0;
}

void FigmaOverlayModel::setUrl(const QString &url)
{
    if (!registry().isRegistered<ToolsFigma>())
        return;
    detach(registry().get<ToolsFigma>().setFigmaUrl(url));
}

void FigmaOverlayModel::setEnabled(bool value)
{
    if (!registry().isRegistered<ToolsFigma>())
        return;
    registry().get<ToolsFigma>().setFigmaEnabled(value);
}

} // namespace gs
