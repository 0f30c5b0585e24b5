/*
 * Collects the developer tools' links from the registry once, in create(), and serves them to QML
 * from then on. A tap on the bug icon runs through openData() and payloadOf() and leaves as a
 * signal, as does openSettings() after the PIN; neither pushes a screen itself. The declared
 * models start with empty links and copy theirs from the singleton in classBegin().
 */
#include "debug_bridge.h"

#include "async.h"
#include "bridge_services.h"
#include "composition.h"
#include "debug/desktop_share.h"
#include "home/screen_home_model.h"
#include "registry.h"
#include "service/service_dialogs.h"

#include <QPointer>
#include "vorlek_core/services/service_vorlek_debug.h"

namespace gs {

DebugBridge::DebugBridge(Links links, QObject *parent) : QObject(parent), m_links(std::move(links))
{
    m_enabled = m_links.service->isDebugEnabled();
    connect(m_links.service.get(), &ServiceVorlekDebug::debugEnabledChanged, this, [this] {
        m_enabled = m_links.service->isDebugEnabled();
        Q_EMIT enabledChanged();
    });
}

DebugBridge *DebugBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ServiceVorlekDebug>("DebugTools", "ServiceVorlekDebug"))
        return nullptr;
    auto &r = registry();
    Links links{.service = r.getShared<ServiceVorlekDebug>(),
                .settings = debugModelLinks(),
                .logs = screenLogsLinks(),
                .figma = figmaOverlayLinks(),
                .messageBar = messageBarLink()};
    // Optional links are tested first and stay empty when unregistered: "home" then has no
    // payload, and openSettings() does nothing.
    if (r.isRegistered<ScreenHomeModel>())
        links.homePayload = [home = r.getShared<ScreenHomeModel>()] { return home->onDebugTap(); };
    if (r.isRegistered<ServiceDialogs>())
        links.dialogs = r.getShared<ServiceDialogs>();
    return new DebugBridge(std::move(links));
}

DebugPayloadRef DebugBridge::payloadOf(const QString &screen) const
{
    if (screen == QLatin1String("home") && m_links.homePayload)
        return DebugPayloadRef::of(m_links.homePayload());
    if (screen == QLatin1String("idle"))
        return DebugPayloadRef::of(DebugPayload(QStringLiteral("WidgetIdle")));
    return {};
}

void DebugBridge::share(const DebugPayloadRef &payload, const QString &search) const
{
    if (!payload.payload)
        return;
    // The search is lower-cased before filtering, so "Order" is looked for as "order".
    DesktopShare::shareText(payload.payload->toFilteredText(search.toLower()), QStringLiteral("debug.txt"), messageBar());
}

void DebugBridge::copy(const QString &text) const
{
    DesktopShare::copy(text, messageBar());
}

void DebugBridge::openData(const QString &screen)
{
    const DebugPayloadRef payload = payloadOf(screen);
    if (payload.valid())
        Q_EMIT dataRequested(payload);
}

void DebugBridge::openSettings()
{
    if (!m_links.dialogs)
        return;
    // The lambda captures nothing: its arguments are kept in the coroutine's own frame, which
    // outlives this call. The dialogs stay alive through the shared pointer, while the QPointer
    // turns null if the bridge is destroyed during PIN entry, and no signal is sent then.
    detach([](QPointer<DebugBridge> self, std::shared_ptr<ServiceDialogs> dialogs) -> QCoro::Task<void> {
        auto confirming = dialogs->confirmSettingsPin();
        if (co_await std::move(confirming) && self)
            Q_EMIT self->settingsRequested();
    }(QPointer<DebugBridge>(this), m_links.dialogs));
}

void DeclaredScreenDebugModel::classBegin()
{
    // QML calls this before it assigns the object's properties. Without the singleton the model
    // keeps the empty links from its constructor.
    if (auto *tools = moduleSingleton<DebugBridge>(this, "DebugTools"))
        setLinks(tools->settingsLinks());
}

void DeclaredScreenLogsModel::classBegin()
{
    if (auto *tools = moduleSingleton<DebugBridge>(this, "DebugTools"))
        setLinks(tools->logsLinks());
}

void DeclaredFigmaOverlayModel::classBegin()
{
    if (auto *tools = moduleSingleton<DebugBridge>(this, "DebugTools"))
        setLinks(tools->figmaLinks());
}

} // namespace gs
