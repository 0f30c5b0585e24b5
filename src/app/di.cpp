#include "app.h"

#include "registry.h"
#include "services/service_display_scale.h"
#include "support/app/support_di.h"

namespace gs {

QCoro::Task<void> setupDI()
{
    co_await setupSupportDI({});
    auto &r = registry();
    r.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
}

} // namespace gs
