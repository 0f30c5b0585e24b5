// Arbitrary broker message bodies through the full acceptance path.
#include "logger/logger_setup.h"
#include "registry.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_rabbit.h"
#include "tools/tools_event_bus.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

namespace {

// Built on the first call and reused for each later input, so whatever state the service keeps
// carries over from one body to the next.
gs::ServiceRabbit &rabbit()
{
    static gs::ServiceRabbit *instance = [] {
        setenv("GS_LOG_QUIET", "1", 1);
        // QCoreApplication keeps references to argc and argv, so both must outlive this lambda; as
        // plain locals they would dangle once it returns.
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        auto &r = gs::registry();
        r.registerSingleton<gs::Clock>(std::make_shared<gs::VirtualClock>());
        r.registerLazySingleton<gs::ToolsEventBus>([] { return std::make_shared<gs::ToolsEventBus>(); });
        r.registerLazySingleton<gs::ServiceAppContext>([] { return std::make_shared<gs::ServiceAppContext>(); });
        r.registerLazySingleton<gs::ServiceConnectionHealth>([] { return std::make_shared<gs::ServiceConnectionHealth>(); });
        gs::registerLogger(false);
        auto *service = new gs::ServiceRabbit;
        service->setLinks({[] { return QStringLiteral("d1"); }, [] { return std::optional<QString>(QStringLiteral("pos-1")); }, {}, {}});
        return service;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The explicit length keeps zero bytes inside the body, and size 0 gives an empty one. Nothing
    // here catches exceptions, so one that escapes onMessage ends the run as a finding.
    rabbit().onMessage(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
