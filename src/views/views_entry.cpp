#include "views_entry.h"

#include "app.h"
#include "bridge_services.h"
#include "icons_bridge.h"

namespace gs {

QUrl rootViewUrl()
{
    return QUrl(QStringLiteral("qrc:/GuestScreen/Main.qml"));
}

void prepareViewEngine(QQmlEngine &engine)
{
    requireViewServices();
    IconsBridge::install(engine);
}

void handViewsToApp()
{
    App::setViews(rootViewUrl(), prepareViewEngine);
}

} // namespace gs
