/*
 * Names the root view and prepares each engine handed to it: the required services are checked
 * first, then the image providers are installed. handViewsToApp() passes both to the application.
 */
#include "views_entry.h"

#include "app.h"
#include "bridge_services.h"
#include "icons_bridge.h"
#include "registry.h"
#include "services/service_dish_images.h"

namespace gs {

QUrl rootViewUrl()
{
    return QUrl(QStringLiteral("qrc:/GuestScreen/Main.qml"));
}

void installImageProviders(QQmlEngine &engine)
{
    // Stays empty when the service is not registered; being weak, it does not keep the service
    // alive.
    std::weak_ptr<ServiceDishImages> dishes;
    if (registry().isRegistered<ServiceDishImages>())
        dishes = registry().getShared<ServiceDishImages>();
    IconsBridge::install(engine, std::move(dishes));
}

void prepareViewEngine(QQmlEngine &engine)
{
    requireViewServices();
    installImageProviders(engine);
}

void handViewsToApp()
{
    App::setViews(rootViewUrl(), prepareViewEngine);
}

} // namespace gs
