#include "app.h"

#include "registry.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_display_scale.h"
#include "services/service_rabbit.h"
#include "api/terminals_rest_client.h"
#include "config/config.h"
#include "services/service_device.h"
#include "services/service_terminals.h"
#include "support/app/support_di.h"

namespace gs {

QCoro::Task<void> setupDI()
{
    co_await setupSupportDI({});
    auto &r = registry();
    r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
    r.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    r.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(); });
    r.registerLazySingleton<ServiceTerminals>([] {
        return std::make_shared<ServiceTerminals>(registry().getShared<TerminalsRestClient>(), ServiceTerminals::ConnectionLink());
    });
    r.registerLazySingleton<ServiceRabbit>([] {
        auto rabbit = std::make_shared<ServiceRabbit>();
        ServiceRabbit::Links links;
        links.displayId = [] { return registry().get<ServiceTerminals>().terminalId(); };
        links.updateConfig = [](const Json &data) { registry().get<ServiceTerminals>().updateConfig(data); };
        rabbit->setLinks(std::move(links));
        return rabbit;
    });
    r.registerLazySingleton<TerminalsRestClient>([] {
        return std::make_shared<TerminalsRestClient>(QUrl(registry().get<Config>().setting(QStringLiteral("terminalsServiceUrl")).value_or(QString())));
    });
}

} // namespace gs
