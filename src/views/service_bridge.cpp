/*
 * Links QML to the service dialogs: it forwards the settings tap and gives the declared dialog
 * models their links. Both models are constructed with empty links and fetch the real ones in
 * classBegin() through the singleton.
 */
#include "service_bridge.h"

#include "async.h"
#include "bridge_services.h"
#include "registry.h"
#include "service/service_dialogs.h"

namespace gs {

ServiceBridge::ServiceBridge(std::shared_ptr<ServiceDialogs> dialogs, QObject *parent) : QObject(parent), m_dialogs(std::move(dialogs)) {}

ServiceBridge *ServiceBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ServiceDialogs>("Service", "ServiceDialogs"))
        return nullptr;
    return new ServiceBridge(registry().getShared<ServiceDialogs>());
}

void ServiceBridge::onTapSettings()
{
    detach(m_dialogs->onTapSettings());
}

void DeclaredDialogConnectModel::classBegin()
{
    // classBegin() precedes the assignment of declared properties, so bindings find the links in
    // place. Without the singleton they stay empty.
    if (auto *service = moduleSingleton<ServiceBridge>(this, "Service"))
        setLinks(service->dialogs().connectModelLinks());
}

void DeclaredDialogSettingsPinModel::classBegin()
{
    if (auto *service = moduleSingleton<ServiceBridge>(this, "Service"))
        setLinks(service->dialogs().settingsPinModelLinks());
}

} // namespace gs
