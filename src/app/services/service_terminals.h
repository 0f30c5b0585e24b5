#pragma once

#include "api/request.h"
#include "models/connect.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include "utils/life_guard.h"

namespace gs {

class Navigator;
class ServiceConnectionHealth;
class TerminalsRestClient;
class ToolsStorage;
class UtilsTimer;
struct AppContext;

struct SubscribeOptions {
    bool isShowDefaultErrors = true;
    bool restartTimerOnSuccess = true;
    QString source = QStringLiteral("ручной");
    bool withProgressDialog = false;
};

// The display as a component of its terminal: its own id, the connect
// answer (broker credentials, PIN, session timeout), the subscription to
// order updates and the timer that keeps that subscription fresh.
class ServiceTerminals {
public:
    struct PluginConnection {
        QString terminalId;
        QString componentName;
    };
    // The POS side of the current pairing, if any.
    using ConnectionLink = std::function<std::optional<PluginConnection>()>;
    // What the service needs from the rest of the display.
    struct Links {
        ConnectionLink connection{};
        // Where the display's own id is kept across starts.
        std::shared_ptr<ToolsStorage> storage{};
        // The link's counters and state for the health summary; none in
        // set-ups that do not keep one.
        std::shared_ptr<ServiceConnectionHealth> health{};
        // The application's key at the POS terminal; the deployment default
        // when unset.
        std::function<QString()> componentKey{};
        // The deployment's PIN, for a terminal that sends none (or an empty one).
        std::function<QString()> defaultSettingsPin{};
        std::function<QCoro::Task<QString>()> deviceName{};
        // Starts listening on the broker with a connect answer's credentials.
        std::function<QCoro::Task<void>(RabbitMQConfig)> startListen{};
        // Where the context a subscribe answered with goes.
        std::function<void(const AppContext &)> applyContext{};
        // Shows the alert after an hour of failed renewals; none where no
        // screen is.
        std::function<Navigator *()> navigator{};
        RequestOutlets requests{};
    };

    static constexpr auto kKeyStorage = "ServiceTerminals.keyStorage";
    static constexpr auto kKeyTerminalId = "ServiceTerminals.keyTerminalId";
    static constexpr Millis kCheckInterval{60000};
    static constexpr Millis kRetryInterval{300000};
    static constexpr std::chrono::minutes kRecoveryLimit{60};
    static constexpr std::int64_t kDefaultSessionTimeoutMinutes = 240;

    ServiceTerminals(std::shared_ptr<TerminalsRestClient> client, Links links);
    ~ServiceTerminals();

    void init();
    QCoro::Task<ConnectResponse> sendConnect(bool isShowDefaultErrors = true);
    QCoro::Task<std::optional<TaskResponse>> sendSubscribe(SubscribeOptions options = {});
    // One subscribe after the broker consumer came back from an outage, so
    // the guest sees what the POS published meanwhile; never throws.
    QCoro::Task<void> resyncAfterOutage();
    void setData(std::optional<ConnectResponse> response);
    void updateConfig(const Json &data);
    QString getSettingsPin() const;
    void clear();
    void onDispose();
    void startSubscriptionTimer();

    QString terminalId() const { return m_terminalId; }
    const std::optional<ConnectResponse> &connectData() const { return m_connectData; }
    std::optional<SystemTime> lastSubscribeAt() const { return m_lastSubscribe; }
    std::optional<SystemTime> recoveryStartedAt() const { return m_recoveryStart; }
    bool isTimerActive() const;
    bool isErrorPopupShown() const { return m_errorPopup; }
    void setConnectionLink(ConnectionLink link) { m_links.connection = std::move(link); }

    // round(timeout × 0.75) minutes, halves away from zero.
    static std::int64_t renewalThresholdMinutes(std::int64_t sessionTimeoutMinutes);

private:
    QCoro::Task<void> fire();
    void handleTimerError(const QString &error);
    void showRecoveryAlert(const QString &error);
    void startOneShot(Millis interval);
    void endRecovery() { m_recoveryStart.reset(); }
    QString componentKey() const;
    ServiceConnectionHealth *health() const { return m_links.health.get(); }

    std::shared_ptr<TerminalsRestClient> m_client;
    Links m_links;
    QString m_terminalId;
    std::optional<ConnectResponse> m_connectData;
    std::shared_ptr<UtilsTimer> m_timer;
    std::optional<SystemTime> m_lastSubscribe;
    std::optional<SystemTime> m_recoveryStart;
    bool m_errorPopup = false;
    LifeGuard m_life;
};

} // namespace gs
