#include "overlays_bridge.h"

#include "async.h"
#include "registry.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"

namespace gs {

OverlaysBridge::OverlaysBridge()
{
    connect(&progress(), &ToolsProgressIndicator::entriesChanged, this, &OverlaysBridge::progressChanged);
    connect(&registry().get<ToolsFlushbar>(), &ToolsFlushbar::shown, this, &OverlaysBridge::flushbar);
}

OverlaysBridge *OverlaysBridge::create(QQmlEngine *, QJSEngine *)
{
    return new OverlaysBridge();
}

ToolsProgressIndicator &OverlaysBridge::progress() const
{
    return registry().get<ToolsProgressIndicator>();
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
    detach(progress().hide(key));
}

} // namespace gs
