// Arbitrary broker bodies all the way to what the guest would see: decoded
// as the listener decodes them, then every view builder of the home screen
// (the order with its rows and summary, the client and anonymous cards, the
// payment layer, the promotion and recommendation entries) in each preset. Whatever a peer sends must build, bounded, or
// fail to decode: never crash, hang or grow without limit (-timeout,
// -rss_limit_mb).
#include "composition.h"
#include "home/design_snapshot.h"
#include "home/greeting_view.h"
#include "home/identity_view.h"
#include "home/order_view.h"
#include "home/promo_view.h"
#include "logger/logger_setup.h"
#include "models/rabbit.h"
#include "registry.h"
#include "tools/tools_event_bus.h"
#include "tools/tools_storage.h"
#include "utils/clock.h"
#include "utils/utils_timer.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

struct Rig {
    std::shared_ptr<gs::BuildConfig> config = std::make_shared<gs::BuildConfig>();
    QTemporaryDir folder;

    Rig()
    {
        setenv("GS_LOG_QUIET", "1", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        auto &r = gs::registry();
        r.registerSingleton<gs::Clock>(std::make_shared<gs::VirtualClock>());
        gs::registerUtilsTimerFactory();
        r.registerLazySingleton<gs::ToolsEventBus>([] { return std::make_shared<gs::ToolsEventBus>(); });
        const QString path = folder.path();
        r.registerLazySingleton<gs::ToolsStorage>([path] { return std::make_shared<gs::ToolsStorage>(path); });
        QCoro::waitFor(r.get<gs::ToolsStorage>().init());
        gs::registerLogger(false);
        auto held = config;
        r.registerSingleton<gs::BuildConfigSource>(std::make_shared<gs::BuildConfigSource>(
            gs::BuildConfigSource{[held] { return held.get(); }, [] { return gs::Localization(); }}));
        r.registerLazySingleton<gs::ServiceVorlekDesign>([] { return std::make_shared<gs::ServiceVorlekDesign>(gs::designLinks()); });
    }

    gs::DesignSnapshot snapshot(const char *preset)
    {
        *config = gs::BuildConfig::fromJson(gs::Json{{"general_config", {{"config", {{"preset", preset}}}}}});
        auto &design = gs::registry().get<gs::ServiceVorlekDesign>();
        design.onBuildConfigUpdate();
        return gs::DesignSnapshot::of(design);
    }
};

Rig &rig()
{
    static Rig *instance = new Rig;
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Rig &r = rig();
    std::optional<gs::AppContext> context;
    try {
        const gs::RabbitMessage message = gs::RabbitMessage::fromBody(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        if (const auto *task = std::get_if<gs::CreateTaskData>(&message.data))
            context = task->payload;
    } catch (const gs::AppError &) {
        return 0;
    }
    if (!context)
        return 0;
    for (const char *preset : {"basic", "classic", "modern"}) {
        const gs::DesignSnapshot design = r.snapshot(preset);
        (void)gs::anonymCardView(design, &*context);
        (void)gs::promoEntries(design, context->order ? context->order->loyalty.recommendations : std::vector<gs::Recommendation>{},
                               context->order ? context->order->loyalty.promotions : std::vector<gs::Promotion>{});
        if (context->order) {
            (void)gs::OrderView::build(design, *context->order, context->roundingRule);
            (void)gs::clientCardView(design, *context->order);
            (void)gs::paymentView(design, *context->order);
        }
    }
    return 0;
}
