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

QString TrBridge::text(const QString &key) const
{
    const auto k = translates::fromName(key);
    return k ? toString(*k) : key;
}

QString TrBridge::caps(const QString &key) const
{
    return toUpperCaseIfDefault(text(key));
}

QString TrBridge::upperIfDefault(const QString &text) const
{
    return toUpperCaseIfDefault(text);
}

QString TrBridge::format(const QString &key, const QStringList &values) const
{
    return fillPlaceholders(text(key), values);
}

QString TrBridge::pluralBonus(qint64 count) const
{
    return gs::pluralBonus(count);
}

QString TrBridge::plural(double count, const QString &zero, const QString &one, const QString &two, const QString &few,
                         const QString &many, const QString &other) const
{
    return gs::plural(count, zero, one, two, few, many, other);
}

} // namespace gs
