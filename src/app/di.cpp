#include "app.h"

#include "registry.h"
#include "api/auth_rest_client.h"
#include "api/payloads_rest_client.h"
#include "services/service_app_context.h"
#include "services/service_auth.h"
#include "services/service_connection_health.h"
#include "services/service_payloads.h"
#include "support/app/support_di.h"

namespace gs {

QCoro::Task<void> setupDI()
{
    co_await setupSupportDI({});
    auto &r = registry();
    r.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
    // The request pipeline's 401 rule reaches the same instance through this.
    r.registerLazySingleton<AuthSession>([] { return registry().getShared<ServiceAuth>(); });
    r.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
    r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
    r.registerLazySingleton<AuthRestClient>([] { return std::make_shared<AuthRestClient>(); });
    r.registerLazySingleton<PayloadsRestClient>([] { return std::make_shared<PayloadsRestClient>(); });
}

} // namespace gs
