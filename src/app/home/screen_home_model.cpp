#include "screen_home_model.h"

#include "api/request_texts.h"
#include "app.h"
#include "services/service_app_context.h"
#include "async.h"
#include "logger/logger.h"
#include "models/events.h"
#include "services/service_auth.h"
#include "services/service_display_scale.h"
#include "services/service_terminals.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "tools/navigator.h"
#include "utils/utils_timer.h"

namespace gs {

namespace {
constexpr Millis kServiceControlsShown{5000};
}

ScreenHomeModel::ScreenHomeModel(Links links) : m_links(std::move(links)) {}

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
    m_marksArrivals = true;
    // Start-up left the developer tools on; a display in service starts without them.
    m_links.disableDebug();
    // The first log push leaves a few minutes after the guest first sees the display.
    m_links.startLogPush();
    if (ServiceDisplayScale *scale = m_links.scale())
        m_scaleListener = scale->addListener([this] { rebuild(); });
    auto &bus = m_links.bus();
    m_designSubscription = ScopedSubscription(bus.subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { rebuild(); }));
    m_contextSubscription =
        ScopedSubscription(bus.subscribe<EventAppContextChanged>([this](const EventAppContextChanged &) { rebuild(); }));
    m_freshnessSubscription = ScopedSubscription(
        bus.subscribe<EventLiveFreshnessChanged>([this](const EventLiveFreshnessChanged &) { rebuildStaleCue(); }));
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
    // What the guest sees is drawn in the design; without one (the service
    // steps alone) there is nothing to recompute.
    const std::optional<DesignSnapshot> snapped = snapshot();
    if (!snapped)
        return;
    const DesignSnapshot &design = *snapped;
    std::shared_ptr<const AppContext> context;
    QStringList images;
    std::vector<Promotion> promotions;
    QStringList failed;
    if (const ServiceAppContext *contexts = m_links.context()) {
        context = contexts->context();
        images = contexts->getGreetingPromoImages();
        promotions = contexts->getPromotions();
        failed = contexts->failedImageUrls();
    }
    const ServiceDisplayScale *scale = m_links.scale();
    m_choice = HomeChoice::choose(context.get(), images, promotions, failed);
    // Read where it is held: an order may be tens of thousands of lines.
    static const Order kNoOrder;
    const Order &order = context && context->order ? *context->order : kNoOrder;
    m_order = OrderView::build(design, order, context ? context->roundingRule : RoundingRule::down);
    m_homeLook = HomeLook::decide(design);
    m_identity = IdentityView::build(design, context.get());
    m_greeting = GreetingPanelView::build(design, context.get(), m_choice.greeting, images, m_homeLook.leftPanel);
    m_orderRows.setRows(m_order.rows, m_marksArrivals, m_order.linesLeftOut);
    // The bar takes what the identity card leaves of the left panel, and its
    // pages hold as many dishes as that room shows readably.
    const double identityHeight = m_choice.client ? (m_identity.client.shown ? m_identity.client.height : 0)
                                                  : (m_identity.anonym.shown ? m_identity.anonym.height : 0);
    const QSizeF barRoom = PromoBarView::barRoom(design.measure, identityHeight);
    m_promoBar = m_choice.promoBar ? PromoBarView::build(design, order.loyalty.recommendations, promotions, barRoom)
                                   : PromoBarView::build(design, {}, {});
    m_idle = IdleView::build(design, images);
    const bool cueChanged = takeStaleCue(staleCueOf(design));
    if (m_choice.mode == HomeChoice::Mode::order) {
        logI(screenParamsText(design.measure.wide, scale ? scale->viewSize() : QSizeF()));
        // The price column is measured from the texts, so it is known at once.
        logI(fullCreatedText(m_order.priceWidth));
    }
    Q_EMIT changed();
    if (cueChanged)
        Q_EMIT staleCueChanged();
}

std::optional<DesignSnapshot> ScreenHomeModel::snapshot() const
{
    const ServiceVorlekDesign *source = m_links.design();
    if (!source)
        return std::nullopt;
    const ServiceDisplayScale *scale = m_links.scale();
    DesignSnapshot design = DesignSnapshot::of(*source, scale ? DisplayMeasure::of(*scale) : DisplayMeasure{});
    design.placeholderImageBase = m_links.placeholderImageBase();
    design.dishColor = m_links.dishColor;
    return design;
}

StaleCueView ScreenHomeModel::staleCueOf(const DesignSnapshot &design) const
{
    return StaleCueView::build(design, m_choice, m_identity.payment.paid, m_links.stale && m_links.stale());
}

void ScreenHomeModel::rebuildStaleCue()
{
    const std::optional<DesignSnapshot> design = snapshot();
    if (design && takeStaleCue(staleCueOf(*design)))
        Q_EMIT staleCueChanged();
}

bool ScreenHomeModel::takeStaleCue(StaleCueView cue)
{
    if (cue == m_staleCue)
        return false;
    m_staleCue = std::move(cue);
    return true;
}

void ScreenHomeModel::onImageFailed(const QString &url)
{
    ServiceAppContext *contexts = m_links.context();
    if (url.isEmpty() || !contexts)
        return;
    if (!contexts->addFailedImageUrl(url))
        return;
    m_links.bus().post(EventAppContextChanged{});
}

bool ScreenHomeModel::isWideScreen() const
{
    const ServiceDisplayScale *scale = m_links.scale();
    return scale && scale->isWideScreen();
}

PanelFlex ScreenHomeModel::panelFlex() const
{
    return PanelFlex::of(isWideScreen());
}

DebugPayload ScreenHomeModel::onDebugTap() const
{
    DebugPayload payload(QString::fromLatin1(kViewType));
    const ServiceTerminals *terminals = m_links.terminals();
    payload.put(QStringLiteral("terminalId"), Json(terminals ? terminals->terminalId().toStdString() : std::string()));
    Json config;
    if (terminals && terminals->connectData()) {
        // The settings PIN is a secret even on the service screen.
        const Json masked = terminals->connectData()->toMaskedJson();
        config = masked.at("config").value("data", Json());
    }
    payload.put(QStringLiteral("config"), config);
    std::shared_ptr<const AppContext> context;
    if (const ServiceAppContext *contexts = m_links.context())
        context = contexts->context();
    payload.put(QStringLiteral("context"), context ? context->toJson() : Json());
    payload.put(QStringLiteral("startPayloadData"), App::startPayload() ? App::startPayload()->toJson() : Json());
    return payload;
}

void ScreenHomeModel::onDispose()
{
    m_shown = false;
    if (m_scaleListener)
        m_links.removeScaleListener(m_scaleListener);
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
    m_freshnessSubscription.reset();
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
    if (m_alertUp)
        m_links.closeAlerts(QString::fromLatin1(kStartAlertTag));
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
        m_links.markStartRetry();
        detach(checkConfig());
    });
}

QCoro::Task<std::optional<ScreenHomeModel::StepFailure>> ScreenHomeModel::startSteps()
{
    auto alive = m_life.token();
    // After a run of crashed starts the stored pairing is not trusted to
    // connect by itself: the operator pairs again, seeing why.
    if (const std::optional<int> unfinished = m_links.takeSafeMode()) {
        logW(QStringLiteral("Safe mode: %1 starts in a row did not finish; the stored pairing waits for the operator").arg(*unfinished));
        detach(m_links.showConnect());
        co_return std::nullopt;
    }
    if (!m_links.paired()) {
        // Pairing goes on from the connect dialog; no request is made without it.
        logI(QStringLiteral("Нет данных сопряжения: ожидаем код подключения"));
        detach(m_links.showConnect());
        co_return std::nullopt;
    }
    auto &auth = m_links.auth();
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
    ServiceTerminals *found = m_links.terminals ? m_links.terminals() : nullptr;
    if (!found)
        throw ProgrammingError(QStringLiteral("ScreenHomeModel: no terminal service to connect"));
    auto &terminals = *found;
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
    m_links.reportError(error);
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
    auto shown = m_links.navigator().showAlert(std::move(alert));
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
