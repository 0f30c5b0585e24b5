#include "app.h"

#include "registry.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_display_scale.h"
#include "support/app/support_di.h"

namespace gs {

QCoro::Task<void> setupDI()
{
    co_await setupSupportDI({});
    auto &r = registry();
    r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
    r.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
}

} // namespace gs
