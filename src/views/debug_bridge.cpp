#include "debug_bridge.h"

#include "async.h"
#include "bridge_services.h"
#include "debug/desktop_share.h"
#include "home/screen_home_model.h"
#include "registry.h"
#include "service/service_dialogs.h"

#include <QPointer>
#include "vorlek_core/services/service_vorlek_debug.h"

namespace gs {

DebugBridge::DebugBridge(std::shared_ptr<ServiceVorlekDebug> service, QObject *parent) : QObject(parent), m_service(std::move(service))
{
    m_enabled = m_service->isDebugEnabled();
    connect(m_service.get(), &ServiceVorlekDebug::debugEnabledChanged, this, [this] {
        m_enabled = m_service->isDebugEnabled();
        Q_EMIT enabledChanged();
    });
}

DebugBridge *DebugBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ServiceVorlekDebug>("DebugTools", "ServiceVorlekDebug"))
        return nullptr;
    return new DebugBridge(registry().getShared<ServiceVorlekDebug>());
}

DebugPayloadRef DebugBridge::payloadOf(const QString &screen) const
{
    if (screen == QLatin1String("home") && registry().isRegistered<ScreenHomeModel>())
        return DebugPayloadRef::of(registry().get<ScreenHomeModel>().onDebugTap());
    if (screen == QLatin1String("idle"))
        return DebugPayloadRef::of(DebugPayload(QStringLiteral("WidgetIdle")));
    return {};
}

void DebugBridge::share(const DebugPayloadRef &payload, const QString &search) const
{
    if (!payload.payload)
        return;
    DesktopShare::shareText(payload.payload->toFilteredText(search.toLower()), QStringLiteral("debug.txt"));
}

void DebugBridge::copy(const QString &text) const
{
    DesktopShare::copy(text);
}

void DebugBridge::openData(const QString &screen)
{
    const DebugPayloadRef payload = payloadOf(screen);
    if (payload.valid())
        Q_EMIT dataRequested(payload);
}

void DebugBridge::openSettings()
{
    detach([](QPointer<DebugBridge> self) -> QCoro::Task<void> {
        auto confirming = registry().get<ServiceDialogs>().confirmSettingsPin();
        if (co_await std::move(confirming) && self)
            Q_EMIT self->settingsRequested();
    }(QPointer<DebugBridge>(this)));
}

} // namespace gs
