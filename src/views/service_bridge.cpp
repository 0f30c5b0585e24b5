#include "service_bridge.h"

#include "async.h"
#include "bridge_services.h"
#include "registry.h"
#include "service/service_dialogs.h"

namespace gs {

ServiceBridge *ServiceBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ServiceDialogs>("Service", "ServiceDialogs"))
        return nullptr;
    return new ServiceBridge();
}

void ServiceBridge::onTapSettings()
{
    detach(registry().get<ServiceDialogs>().onTapSettings());
}

} // namespace gs
