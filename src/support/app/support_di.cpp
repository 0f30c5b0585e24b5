/*
 * Fills the registry with factories for the support services and holds early error reports back
 * until a reporter is set up. setupSupportDI has to run before AppSupport::init, which looks
 * ToolsStorage up in the registry. Errors passed to the supportReports function wait in one
 * process-wide buffer until sendHeldReports sets its flag and empties it; from then on they go
 * straight to the reporter.
 */
#include "support_di.h"

#include "../app_error.h"
#include "../registry.h"
#include "../figma/tools_figma.h"
#include "../tools/tools_event_bus.h"
#include "../tools/tools_mapper.h"
#include "../tools/tools_storage.h"
#include "../utils/utils_timer.h"
#include "../error_reporting/error_reporter.h"
#include "../tools/navigator.h"
#include "../tools/tools_flushbar.h"
#include "../tools/tools_progress_indicator.h"
#include "tools_device.h"

#include <utility>
#include <vector>

namespace gs {

namespace {

// The first eight waiting errors are kept; a ninth is dropped.
constexpr std::size_t kMaxHeldReports = 8;

struct HeldReports {
    std::vector<std::exception_ptr> errors;
    bool reporterSetUp = false;
};

HeldReports &heldReports()
{
    static HeldReports held;
    return held;
}

void sendToReporter(const std::exception_ptr &error)
{
    if (ErrorReporter *reporter = madeErrorReporter()())
        reporter->captureException(error, errorStackTrace(error));
}

} // namespace

QColor AppSupport::color_flushbar_message = QColor(0x3C, 0xB6, 0x70);
QColor AppSupport::color_flushbar_error = QColor(0xE7, 0x4C, 0x3C);

// The lookup runs at each call of the returned function, so Navigator can be handed it before a
// reporter exists and still find one made later.
std::function<ErrorReporter *()> madeErrorReporter()
{
    return []() -> ErrorReporter * { return registry().isReady<ErrorReporter>() ? &registry().get<ErrorReporter>() : nullptr; };
}

std::function<void(const std::exception_ptr &)> supportReports()
{
    return [](const std::exception_ptr &error) {
        HeldReports &held = heldReports();
        if (held.reporterSetUp)
            sendToReporter(error);
        else if (held.errors.size() < kMaxHeldReports)
            held.errors.push_back(error);
    };
}

void AppSupport::sendHeldReports()
{
    HeldReports &held = heldReports();
    // Set before sending, so an error reported during the loop goes straight out instead of into
    // the buffer. The exchange below leaves the list empty, so a second call sends nothing twice.
    held.reporterSetUp = true;
    for (const std::exception_ptr &error : std::exchange(held.errors, {}))
        sendToReporter(error);
}

QCoro::Task<void> setupSupportDI(LogOutputs additionalListLogOutput)
{
    auto &r = registry();
    r.registerLazySingleton<ToolsStorage>([] { return std::make_shared<ToolsStorage>(std::nullopt, supportReports()); });
    r.registerLazySingleton<ToolsFlushbar>([] { return std::make_shared<ToolsFlushbar>(); });
    r.registerLazySingleton<Navigator>([] { return std::make_shared<Navigator>(madeErrorReporter()); });
    r.registerLazySingleton<ToolsDevice>([] { return std::make_shared<ToolsDevice>(); });
    r.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
    r.registerLazySingleton<ToolsMapper>([] { return std::make_shared<ToolsMapper>(); });
    // Both dependencies are looked up when this factory runs, not here, so their registrations
    // need not come first.
    r.registerLazySingleton<ToolsFigma>(
        [] { return std::make_shared<ToolsFigma>(registry().getShared<ToolsStorage>(), registry().getShared<ToolsEventBus>()); });
    r.registerLazySingleton<ToolsProgressIndicator>([] { return std::make_shared<ToolsProgressIndicator>(); });
    r.registerLazySingleton<ErrorReporter>([] { return std::make_shared<ErrorReporter>(); });
    registerUtilsTimerFactory();
    registerLogger(false, {}, {}, {}, std::move(additionalListLogOutput));
    co_return;
}

QCoro::Task<void> AppSupport::init()
{
    co_await registry().get<ToolsStorage>().init();
}

} // namespace gs
