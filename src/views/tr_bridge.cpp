/*
 * Supplies QML with two maps from text key to text, one plain and one with the default
 * upper-casing. A design update on the bus emits changed(), which makes bindings read the maps
 * again.
 */
#include "tr_bridge.h"

#include "models/events.h"
#include "registry.h"
#include "vorlek_core/translate/app_translates.h"

namespace gs {

TrBridge::TrBridge(ToolsEventBus *bus, QObject *parent) : QObject(parent)
{
    // The handler captures this, so the subscription is held as a member of the bridge.
    if (bus)
        m_subscription = ScopedSubscription(bus->subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { Q_EMIT changed(); }));
}

TrBridge *TrBridge::create(QQmlEngine *, QJSEngine *)
{
    auto &r = registry();
    return new TrBridge(r.isRegistered<ToolsEventBus>() ? &r.get<ToolsEventBus>() : nullptr);
}

QVariantMap TrBridge::texts() const
{
    QVariantMap map;
    // Built anew at each read, with nothing cached that could outlast a change.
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
