#include "tr_bridge.h"

#include "models/events.h"
#include "registry.h"
#include "vorlek_core/translate/app_translates.h"

namespace gs {

TrBridge::TrBridge(QObject *parent) : QObject(parent)
{
    auto &r = registry();
    // A new build configuration or design is announced with this event.
    if (r.isRegistered<ToolsEventBus>())
        m_subscription = ScopedSubscription(r.get<ToolsEventBus>().subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { Q_EMIT changed(); }));
}

TrBridge *TrBridge::create(QQmlEngine *, QJSEngine *)
{
    return new TrBridge();
}

QVariantMap TrBridge::texts() const
{
    QVariantMap map;
    for (AppTranslates key : translates::all())
        map.insert(translates::name(key), toString(key));
    return map;
}

QVariantMap TrBridge::capsTexts() const
{
    QVariantMap map;
    for (AppTranslates key : translates::all())
        map.insert(translates::name(key), toUpperCaseIfDefault(key));
    return map;
}

} // namespace gs
