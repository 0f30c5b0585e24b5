/*
 * Relays two support services to QML: the progress overlay's state is read through on each call,
 * while notifications are passed on as a signal. The only state of its own is the notification's
 * text look, whose colour is adjusted to each bar before the signal goes out.
 */
#include "overlays_bridge.h"

#include "bridge_services.h"
#include "async.h"
#include "registry.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"
#include "vorlek_core/models/text_style.h"
#include "vorlek_core/tools/color_contrast.h"

namespace gs {

OverlaysBridge::OverlaysBridge(std::shared_ptr<ToolsProgressIndicator> indicator, std::shared_ptr<ToolsFlushbar> bar)
    : m_progress(std::move(indicator)), m_flushbar(std::move(bar))
{
    TextStyle style;
    style.fontFamily = QStringLiteral("Roboto");
    style.fontSize = 16;
    style.height = 1.5;
    // The look starts white with 16 px text on 24 px lines (16 x 1.5); afterwards only its colour
    // changes.
    m_notificationText = TextLook::of(style, QColor(Qt::white));
    connect(&progress(), &ToolsProgressIndicator::entriesChanged, this, &OverlaysBridge::progressChanged);
    connect(m_flushbar.get(), &ToolsFlushbar::shown, this, [this](const QString &text, const QColor &color, int durationMs) {
        // The text's colour is told before the line shows.
        if (const QColor ink = notificationInk(color); ink != m_notificationText.color) {
            m_notificationText.color = ink;
            Q_EMIT notificationTextChanged();
        }
        Q_EMIT flushbar(text, color, durationMs);
    });
}

QColor OverlaysBridge::notificationInk(const QColor &bar)
{
    const QColor white(Qt::white);
    // White wins whenever it is readable enough, even if black would contrast more. On a white bar
    // it has a ratio of 1:1, so black is chosen.
    if (contrastRatio(white, bar) >= kMinTextContrast)
        return white;
    return mostReadable(bar, {white, QColor(Qt::black)});
}

OverlaysBridge *OverlaysBridge::create(QQmlEngine *, QJSEngine *)
{
    // Asked for ahead of the condition, so both services are checked even when one is missing.
    const bool progress = requireService<ToolsProgressIndicator>("Overlays", "ToolsProgressIndicator");
    if (!requireService<ToolsFlushbar>("Overlays", "ToolsFlushbar") || !progress)
        return nullptr;
    return new OverlaysBridge(registry().getShared<ToolsProgressIndicator>(), registry().getShared<ToolsFlushbar>());
}

bool OverlaysBridge::progressVisible() const
{
    return progress().isVisible();
}

bool OverlaysBridge::progressCancelable() const
{
    return progress().isCancelable();
}

void OverlaysBridge::progressBack()
{
    progress().cancel();
}

QString OverlaysBridge::showProgress(bool isCancelable)
{
    return progress().show(isCancelable);
}

void OverlaysBridge::hideProgress(const QString &key)
{
    // Hiding is asynchronous and is not awaited here, so QML gets control back at once.
    detach(progress().hide(key));
}

} // namespace gs
