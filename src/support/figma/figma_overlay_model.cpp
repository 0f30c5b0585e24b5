/*
 * Mirrors the mock-up tool's state for a view and keeps the overlay's own offset, opacity and
 * nudge timing. An update event or a change of links runs the refresh, which copies the tool's
 * state into members and emits one signal for all of them. Edits of the link and the switch go
 * only to the tool and come back through that event. Nudging runs on clock timers that call into
 * this object, so they are cancelled before it goes.
 */
#include "figma_overlay_model.h"

#include "figma_events.h"
#include "async.h"
#include "tools_figma.h"

#include <algorithm>

namespace gs {

FigmaOverlayModel::FigmaOverlayModel(Links links, QObject *parent) : QObject(parent)
{
    setLinks(std::move(links));
}

void FigmaOverlayModel::setLinks(Links links)
{
    m_links = std::move(links);
    // Dropped first, so that links without a bus leave no subscription to the previous one.
    m_subscription.reset();
    if (ToolsEventBus *bus = m_links.bus ? m_links.bus() : nullptr)
        m_subscription = ScopedSubscription(bus->subscribe<EventFigmaUpdate>([this](const EventFigmaUpdate &) { refresh(); }));
    refresh();
}

FigmaOverlayModel::~FigmaOverlayModel()
{
    stopNudge();
}

void FigmaOverlayModel::refresh()
{
    ToolsFigma *tool = figma();
    // Without a tool the last values stay and nothing is announced.
    if (!tool)
        return;
    m_enabled = tool->isFigmaEnabled();
    m_loading = tool->isLoading();
    m_error = tool->error();
    m_url = tool->getFigmaUrl();
    const QByteArray bytes = tool->image().value_or(QByteArray());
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
    // Scales the height to the frame width, rounding to the nearest pixel: a 390 x 844 picture
    // gives 430 * 844 / 390 = 930.56, so 931.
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
    // Compared after clamping, so pushing on at a limit (4000 + 0.2) emits nothing.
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
    // The one-shot timer clears its own id when it fires; that is how the release tells a hold
    // from a tap. The repeat then moves 0.2 every 15 ms, about 13 units a second.
    m_holdTimer = clock().schedule(kHoldDelay, false, [this] {
        m_holdTimer.reset();
        m_repeatTimer = clock().schedule(kRepeatPeriod, true, [this] { moveBy(kRepeatStep * m_nudgeDirection); });
    });
}

void FigmaOverlayModel::releaseNudge()
{
    // A release without a press, or a second one, moves nothing.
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
    // The returned bytes are not needed here: the tool announces the start and the end of the
    // load, and the refresh picks up the picture.
    if (ToolsFigma *tool = figma())
        detach(tool->setFigmaUrl(url));
}

void FigmaOverlayModel::setEnabled(bool value)
{
    if (ToolsFigma *tool = figma())
        tool->setFigmaEnabled(value);
}

} // namespace gs
