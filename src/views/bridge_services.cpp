/*
 * Looks up each service type the views rely on in the registry and gathers the names of the absent
 * ones, so that one AppError reports them together.
 */
#include "bridge_services.h"

#include "app_error.h"
#include "home/screen_home_model.h"
#include "service/service_dialogs.h"
#include "services/service_display_scale.h"
#include "tools/navigator.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QStringList>

namespace gs {

namespace {

// The lookup goes by type and `name` is only text for the error: nothing ties the two together, so
// a changed type needs its string changed by hand.
template<class Service>
void collectMissing(QStringList &missing, const char *name)
{
    if (!registry().isRegistered<Service>())
        missing << QLatin1String(name);
}

} // namespace

void requireViewServices()
{
    QStringList missing;
    collectMissing<ServiceVorlekDesign>(missing, "ServiceVorlekDesign");
    collectMissing<ServiceDisplayScale>(missing, "ServiceDisplayScale");
    collectMissing<ScreenHomeModel>(missing, "ScreenHomeModel");
    collectMissing<ToolsProgressIndicator>(missing, "ToolsProgressIndicator");
    collectMissing<ToolsFlushbar>(missing, "ToolsFlushbar");
    collectMissing<Navigator>(missing, "Navigator");
    collectMissing<ServiceDialogs>(missing, "ServiceDialogs");
    collectMissing<ServiceVorlekDebug>(missing, "ServiceVorlekDebug");
    // With two absent, the text reads "the views need ToolsFlushbar, Navigator, which start-up did
    // not register".
    if (!missing.isEmpty())
        throw AppError(QStringLiteral("the views need %1, which start-up did not register").arg(missing.join(QStringLiteral(", "))));
}

} // namespace gs
