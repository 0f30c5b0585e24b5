#pragma once

#include "home/greeting_view.h"
#include "home/home_choice.h"
#include "home/identity_view.h"
#include "home/order_rows_model.h"
#include "home/order_view.h"
#include "home/promo_view.h"
#include "home/stale_cue_view.h"
#include "debug/debug_payload.h"
#include "tools/tools_event_bus.h"
#include "utils/retry_series.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include "utils/life_guard.h"

namespace gs {

class Navigator;
class ServiceAppContext;
class ServiceAuth;
class ServiceDisplayScale;
class ServiceTerminals;
class ServiceVorlekDesign;
class UtilsTimer;

// What the home screen does besides drawing: it brings the display into
// service when first shown (token, terminal connect, subscription; every
// failure ends in a retry alert, and the failed sequence is tried again by
// itself behind the alert until it succeeds), keeps the service-controls flag of the
// order title, and recomputes what the guest sees (mode, panels, order rows,
// summary) once per context, design or scale change. The QML screen calls
// `firstShown` once and `checkConfig` after its first frame, and redraws on
// `changed`.
class ScreenHomeModel : public QObject {
    Q_OBJECT

public:
    // What the home screen reaches besides itself. A service answers null
    // where a set-up does not have it; each is looked up when used, as the
    // display may make it after this model.
    struct Links {
        // The design the guest's views are drawn in; without one (the
        // service steps alone) nothing is drawn.
        std::function<const ServiceVorlekDesign *()> design{};
        // The display's measure, whose changes redraw the screen.
        std::function<ServiceDisplayScale *()> scale{};
        // Stops hearing about the display's measure; nothing once the
        // measure is gone, as at the end of the run.
        std::function<void(quint64 listener)> removeScaleListener{};
        // The shown context, its pictures and those that failed to load.
        std::function<ServiceAppContext *()> context{};
        // "https://" + the debug back end's host while its build
        // configuration is in use; nothing otherwise.
        std::function<std::optional<QString>()> placeholderImageBase{};
        // A dish picture's own corner colour, once its picture has loaded.
        std::function<std::optional<QColor>(const QString &url)> dishColor{};
        // Design, context and dish-picture news, and where a failed picture
        // is announced.
        std::function<ToolsEventBus &()> bus{};
        // Whether what the guest sees may be out of date; its changes come
        // on the bus (EventLiveFreshnessChanged). Never, when unset.
        std::function<bool()> stale{};
        // The developer tools the start-up left on go off, and the first log
        // push is scheduled, when the guest first sees the display.
        std::function<void()> disableDebug{};
        std::function<void()> startLogPush{};
        // Counts a start-up tried again by itself, for the health summary.
        std::function<void()> markStartRetry{};
        // Safe mode, taken once: the unfinished starts in a row that turned
        // it on; nothing when it is off.
        std::function<std::optional<int>()> takeSafeMode{};
        // The connect dialog, where the operator pairs the display.
        std::function<QCoro::Task<void>()> showConnect{};
        // Whether the display holds a pairing.
        std::function<bool()> paired{};
        std::function<ServiceAuth &()> auth{};
        std::function<ServiceTerminals *()> terminals{};
        // Shows the start-up failure's alert.
        std::function<Navigator &()> navigator{};
        // Puts away the alerts of a tag, where a navigator is up.
        std::function<void(const QString &tag)> closeAlerts{};
        std::function<void(const std::exception_ptr &)> reportError{};
    };

    explicit ScreenHomeModel(Links links);
    ~ScreenHomeModel() override;

    void firstShown();
    QCoro::Task<void> checkConfig();
    void onDoubleTap();
    void onDispose();
    // Ends the subscriptions while the event bus still exists: the bus may
    // have been made after this model and so be destroyed before it.
    void dispose() { onDispose(); }

    bool isShown() const { return m_shown; }
    bool serviceControls() const { return m_serviceControls; }

    // Reads the current context, design and scale afresh and replaces the
    // snapshot below; the order rows are updated in place. Emits `changed`.
    void rebuild();
    const HomeChoice &choice() const { return m_choice; }
    PanelFlex panelFlex() const;
    const OrderView &order() const { return m_order; }
    const HomeLook &homeLook() const { return m_homeLook; }
    // The identity card (client or anonymous) and the payment layer.
    const IdentityView &identity() const { return m_identity; }
    // The restaurant, where no card and no promotion fills the left panel.
    const GreetingPanelView &greeting() const { return m_greeting; }
    OrderRowsModel *orderRows() { return &m_orderRows; }
    // Whether an order line that arrives is marked for the guest: from the
    // first showing on; a still picture draws the lines as they stand.
    void setMarksArrivals(bool marks) { m_marksArrivals = marks; }
    // The promotion carousel (empty unless the order display shows it) and
    // the greeting carousel.
    const PromoBarView &promoBar() const { return m_promoBar; }
    const IdleView &idleView() const { return m_idle; }
    // The cue on the order panel while the screen may be out of date; its
    // own changes emit `staleCueChanged` alone, the screen is not rebuilt.
    const StaleCueView &staleCue() const { return m_staleCue; }
    // A promotion or greeting picture that failed: it stays out for the
    // rest of the run, and the screen rebuilds without it (once per
    // address; later reports of the same address change nothing).
    void onImageFailed(const QString &url);

    // What the debug overlay shows for this screen, titled with the screen's
    // view type: "terminalId", "config" (with the settings PIN masked),
    // "context", "startPayloadData".
    DebugPayload onDebugTap() const;
    static constexpr auto kViewType = "ScreenHome";
    // The start-up failure's alert, which a later success puts away.
    static constexpr auto kStartAlertTag = "start-up";

Q_SIGNALS:
    void changed();
    void serviceControlsChanged();
    void staleCueChanged();

private:
    void setServiceControls(bool value);
    struct StepFailure {
        QString logText;
        std::exception_ptr error;
    };
    // Token, connect and subscribe in turn; the first step that fails.
    QCoro::Task<std::optional<StepFailure>> startSteps();
    // Logs and reports a failed step, schedules the next try and offers the
    // retry button (only while shown; one alert however many tries fail).
    QCoro::Task<void> fail(QString logText, std::exception_ptr error);
    void scheduleRetry();
    bool isWideScreen() const;
    // The design as the views are drawn in now; none without a design.
    std::optional<DesignSnapshot> snapshot() const;
    // The cue alone, for a change of freshness.
    void rebuildStaleCue();
    StaleCueView staleCueOf(const DesignSnapshot &design) const;
    // True when `cue` differs from the one held, which it replaces.
    bool takeStaleCue(StaleCueView cue);

    Links m_links;
    HomeChoice m_choice;
    OrderView m_order;
    HomeLook m_homeLook;
    IdentityView m_identity;
    GreetingPanelView m_greeting;
    PromoBarView m_promoBar;
    IdleView m_idle;
    StaleCueView m_staleCue;
    OrderRowsModel m_orderRows;
    bool m_shown = false;
    bool m_marksArrivals = false;
    // A start-up sequence is between its first request and its outcome.
    bool m_starting = false;
    bool m_serviceControls = false;
    // Nobody may be there to press the retry button: failed starts are tried
    // again after a growing pause.
    RetrySeries m_retries;
    std::shared_ptr<UtilsTimer> m_retryTimer;
    bool m_alertUp = false;
    std::shared_ptr<UtilsTimer> m_autoHide;
    ScopedSubscription m_designSubscription;
    ScopedSubscription m_contextSubscription;
    ScopedSubscription m_dishSubscription;
    ScopedSubscription m_freshnessSubscription;
    quint64 m_scaleListener = 0;
    LifeGuard m_life;
};

} // namespace gs
