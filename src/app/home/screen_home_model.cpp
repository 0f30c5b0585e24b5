#include "screen_home_model.h"

#include "api/request_texts.h"
#include "app.h"
#include "kiosk/start_guard.h"
#include "service/service_dialogs.h"
#include "services/service_app_context.h"
#include "async.h"
#include "error_reporting/error_reporter.h"
#include "logger/logger.h"
#include "models/events.h"
#include "registry.h"
#include "services/service_auth.h"
#include "services/service_connection_health.h"
#include "services/service_dish_images.h"
#include "services/service_display_scale.h"
#include "services/service_log_sender.h"
#include "services/service_payloads.h"
#include "services/service_terminals.h"
#include "vorlek_core/services/service_vorlek_build_config.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "tools/navigator.h"
#include "utils/utils_timer.h"

namespace gs {

namespace {
constexpr Millis kServiceControlsShown{5000};
}

ScreenHomeModel::ScreenHomeModel() = default;

ScreenHomeModel::~ScreenHomeModel()
{
    m_life.end();
    onDispose();
}

void ScreenHomeModel::firstShown()
{
    if (m_shown)
        return;
    m_shown = true;
    auto &reg = registry();
    // Start-up left the developer tools on; a display in service starts without them.
    if (reg.isRegistered<ServiceVorlekDebug>())
        reg.get<ServiceVorlekDebug>().setDebugEnabled(false);
    // The first log push leaves a few minutes after the guest first sees the display.
    if (reg.isRegistered<ServiceLogSender>())
        reg.get<ServiceLogSender>().init();
    if (reg.isRegistered<ServiceDisplayScale>())
        m_scaleListener = reg.get<ServiceDisplayScale>().addListener([this] { rebuild(); });
    auto &bus = reg.get<ToolsEventBus>();
    m_designSubscription = ScopedSubscription(bus.subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { rebuild(); }));
    m_contextSubscription =
        ScopedSubscription(bus.subscribe<EventAppContextChanged>([this](const EventAppContextChanged &) { rebuild(); }));
    // A dish picture's corner colour arrived: the cards showing it take it.
    m_dishSubscription = ScopedSubscription(bus.subscribe<EventDishImageLoaded>([this](const EventDishImageLoaded &e) {
        const auto shows = [&e](const PromoEntry &entry) {
            return std::any_of(entry.group.begin(), entry.group.end(), [&e](const RecommendationCardView &c) { return c.imageUrl == e.url; });
        };
        if (std::any_of(m_promoBar.entries.begin(), m_promoBar.entries.end(), shows))
            rebuild();
    }));
    rebuild();
}

void ScreenHomeModel::rebuild()
{
    auto &reg = registry();
    // What the guest sees is drawn in the design; without one (the service
    // steps alone) there is nothing to recompute.
    if (!reg.isRegistered<ServiceVorlekDesign>())
        return;
    std::shared_ptr<const AppContext> context;
    QStringList images;
    std::vector<Promotion> promotions;
    if (reg.isRegistered<ServiceAppContext>()) {
        const auto &service = reg.get<ServiceAppContext>();
        context = service.context();
        images = service.getGreetingPromoImages();
        promotions = service.getPromotions();
    }
    const bool measured = reg.isRegistered<ServiceDisplayScale>();
    DesignSnapshot design = DesignSnapshot::of(reg.get<ServiceVorlekDesign>(), measured ? DisplayMeasure::of(reg.get<ServiceDisplayScale>()) : DisplayMeasure{});
    if (reg.isRegistered<ServiceVorlekBuildConfig>())
        design.placeholderImageBase = reg.get<ServiceVorlekBuildConfig>().placeholderImageBase();
    if (reg.isRegistered<ServiceDishImages>())
        design.dishColor = [](const QString &url) { return registry().get<ServiceDishImages>().getColor(url); };
    m_choice = HomeChoice::choose(context.get(), images, promotions);
    const Order order = context && context->order ? *context->order : Order{};
    m_order = OrderView::build(design, order, context ? context->roundingRule : RoundingRule::down);
    m_homeLook = HomeLook::decide(design);
    m_identity = IdentityView::build(design, context.get());
    m_orderRows.setRows(m_order.rows);
    m_promoBar = m_choice.promoBar ? PromoBarView::build(design, order.loyalty.recommendations, promotions) : PromoBarView::build(design, {}, {});
    m_idle = IdleView::build(design, images);
    if (m_choice.mode == HomeChoice::Mode::order) {
        const bool wide = reg.isRegistered<ServiceDisplayScale>() && reg.get<ServiceDisplayScale>().isWideScreen();
        const QSizeF size = reg.isRegistered<ServiceDisplayScale>() ? reg.get<ServiceDisplayScale>().viewSize() : QSizeF();
        logI(screenParamsText(wide, size));
        // The price column is measured from the texts, so it is known at once.
        logI(fullCreatedText(m_order.priceWidth));
    }
    Q_EMIT changed();
}

void ScreenHomeModel::onImageFailed(const QString &url)
{
    auto &reg = registry();
    if (url.isEmpty() || !reg.isRegistered<ServiceAppContext>())
        return;
    if (!reg.get<ServiceAppContext>().addFailedImageUrl(url))
        return;
    reg.get<ToolsEventBus>().post(EventAppContextChanged{});
}

PanelFlex ScreenHomeModel::panelFlex() const
{
    const bool wide = registry().isRegistered<ServiceDisplayScale>() && registry().get<ServiceDisplayScale>().isWideScreen();
    return PanelFlex::of(wide);
}

DebugPayload ScreenHomeModel::onDebugTap() const
{
    auto &reg = registry();
    DebugPayload payload(QString::fromLatin1(kViewType));
    const bool terminals = reg.isRegistered<ServiceTerminals>();
    payload.put(QStringLiteral("terminalId"), Json(terminals ? reg.get<ServiceTerminals>().terminalId().toStdString() : std::string()));
    Json config;
    if (terminals && reg.get<ServiceTerminals>().connectData()) {
        // The settings PIN is a secret even on the service screen.
        const Json masked = reg.get<ServiceTerminals>().connectData()->toMaskedJson();
        config = masked.at("config").value("data", Json());
    }
    payload.put(QStringLiteral("config"), config);
    std::shared_ptr<const AppContext> context;
    if (reg.isRegistered<ServiceAppContext>())
        context = reg.get<ServiceAppContext>().context();
    payload.put(QStringLiteral("context"), context ? context->toJson() : Json());
    payload.put(QStringLiteral("startPayloadData"), App::startPayload() ? App::startPayload()->toJson() : Json());
    return payload;
}

void ScreenHomeModel::onDispose()
{
    m_shown = false;
    if (m_scaleListener && registry().isReady<ServiceDisplayScale>())
        registry().get<ServiceDisplayScale>().removeListener(m_scaleListener);
    m_scaleListener = 0;
    if (m_autoHide)
        m_autoHide->cancel();
    m_autoHide.reset();
    if (m_retryTimer)
        m_retryTimer->cancel();
    m_retryTimer.reset();
    m_designSubscription.reset();
    m_contextSubscription.reset();
    m_dishSubscription.reset();
}

namespace {

// A task's own result type holds its failures, so a failure is wrapped.
struct StepOutcome {
    std::exception_ptr failure;
};

// How a step ended; the task is a parameter, so it lives in this frame.
template<class T>
QCoro::Task<StepOutcome> failureOf(QCoro::Task<T> step)
{
    try {
        co_await step;
    } catch (...) {
        co_return StepOutcome{std::current_exception()};
    }
    co_return StepOutcome{};
}

} // namespace

QCoro::Task<void> ScreenHomeModel::checkConfig()
{
    // One start-up sequence at a time: a second one would repeat the token
    // request and the connect, and its broker connection would replace the
    // first one's under it. Whoever asked again gets the running one's outcome.
    if (m_starting) {
        logI(QStringLiteral("Start-up already in progress: no second start"));
        co_return;
    }
    m_starting = true;
    // This run is the next try, whoever started it.
    if (m_retryTimer)
        m_retryTimer->cancel();
    auto alive = m_life.token();
    auto steps = startSteps();
    const std::optional<StepFailure> failed = co_await steps;
    if (!alive)
        co_return;
    // Over before the alert: its retry button starts a new sequence.
    m_starting = false;
    if (failed) {
        auto failing = fail(failed->logText, failed->error);
        co_await failing;
        co_return;
    }
    if (m_retries.tries() > 0)
        logI(QStringLiteral("Start-up succeeded after %1 automatic retries").arg(m_retries.tries()));
    m_retries.reset();
    // As if its button had been pressed: the alert of an earlier failure goes.
    if (m_alertUp && registry().isReady<Navigator>())
        registry().get<Navigator>().closeAlerts(QString::fromLatin1(kStartAlertTag));
}

void ScreenHomeModel::scheduleRetry()
{
    if (m_retryTimer)
        m_retryTimer->cancel();
    const Millis pause = m_retries.next();
    const int attempt = m_retries.tries();
    logI(QStringLiteral("Start-up retry %1 in %2 s").arg(attempt).arg(double(pause.count()) / 1000.0, 0, 'f', 1));
    auto alive = m_life.token();
    m_retryTimer = UtilsTimer::create(pause, [this, alive, attempt](UtilsTimer &timer) {
        timer.cancel();
        if (!alive || !m_shown)
            return;
        logI(QStringLiteral("Start-up retry %1: trying again").arg(attempt));
        if (registry().isRegistered<ServiceConnectionHealth>())
            registry().get<ServiceConnectionHealth>().markStartRetry();
        detach(checkConfig());
    });
}

QCoro::Task<std::optional<ScreenHomeModel::StepFailure>> ScreenHomeModel::startSteps()
{
    auto alive = m_life.token();
    // After a run of crashed starts the stored pairing is not trusted to
    // connect by itself: the operator pairs again, seeing why.
    if (registry().isRegistered<StartGuard>() && registry().get<StartGuard>().takeSafeMode()) {
        logW(QStringLiteral("Safe mode: %1 starts in a row did not finish; the stored pairing waits for the operator")
                 .arg(registry().get<StartGuard>().unfinishedStarts()));
        detach(registry().get<ServiceDialogs>().showConnect(false));
        co_return std::nullopt;
    }
    if (!registry().get<ServicePayloads>().data()) {
        // Pairing goes on from the connect dialog; no request is made without it.
        logI(QStringLiteral("Нет данных сопряжения: ожидаем код подключения"));
        detach(registry().get<ServiceDialogs>().showConnect(false));
        co_return std::nullopt;
    }
    auto &auth = registry().get<ServiceAuth>();
    if (!auth.isContainsToken()) {
        auto token = failureOf(auth.getNewToken(true));
        const StepOutcome outcome = co_await token;
        if (!alive)
            co_return std::nullopt;
        if (outcome.failure)
            co_return StepFailure{QStringLiteral("Failed get new token"), outcome.failure};
        if (!m_shown)
            co_return std::nullopt;
    }
    auto &terminals = registry().get<ServiceTerminals>();
    auto connect = failureOf(terminals.sendConnect(false));
    const StepOutcome connected = co_await connect;
    if (!alive)
        co_return std::nullopt;
    if (connected.failure)
        co_return StepFailure{QStringLiteral("Failed connect to terminals"), connected.failure};
    SubscribeOptions options;
    options.withProgressDialog = false;
    options.isShowDefaultErrors = false;
    auto subscribe = failureOf(terminals.sendSubscribe(options));
    const StepOutcome subscribed = co_await subscribe;
    if (alive && subscribed.failure)
        co_return StepFailure{QStringLiteral("Failed subscribe to updates"), subscribed.failure};
    co_return std::nullopt;
}

QCoro::Task<void> ScreenHomeModel::fail(QString logText, std::exception_ptr error)
{
    auto alive = m_life.token();
    logE(logText, errorText(error));
    if (registry().isReady<ErrorReporter>())
        registry().get<ErrorReporter>().captureException(error);
    if (!m_shown)
        co_return;
    scheduleRetry();
    // The alert of an earlier try is still up: it stands for this one too.
    if (m_alertUp)
        co_return;
    AlertRequest alert;
    alert.title = RequestTexts::errorUnknown();
    alert.buttonText = RequestTexts::alertRepeat();
    alert.isError = true;
    alert.debugMessage = errorText(error);
    alert.isCancelable = false;
    alert.tag = QString::fromLatin1(kStartAlertTag);
    // The button starts over from the pairing check.
    alert.onButtonTap = [this, alive] {
        if (!alive)
            return;
        m_alertUp = false;
        if (m_shown)
            detach(checkConfig());
    };
    m_alertUp = true;
    auto shown = registry().get<Navigator>().showAlert(std::move(alert));
    co_await shown;
    if (alive)
        m_alertUp = false;
}

void ScreenHomeModel::setServiceControls(bool value)
{
    if (m_serviceControls == value)
        return;
    m_serviceControls = value;
    Q_EMIT serviceControlsChanged();
}

void ScreenHomeModel::onDoubleTap()
{
    setServiceControls(!m_serviceControls);
    if (m_autoHide)
        m_autoHide->cancel();
    m_autoHide.reset();
    if (!m_serviceControls)
        return;
    m_autoHide = UtilsTimer::create(kServiceControlsShown, [this](UtilsTimer &timer) {
        timer.cancel();
        setServiceControls(false);
    });
}

} // namespace gs
