#pragma once

#include "models/rabbit.h"
#include "models/rabbit_mq_config.h"
#include "services/amqp_service.h"
#include "services/amqp_tls.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include "utils/life_guard.h"

namespace gs {

class UtilsTimer;
class ServiceConnectionHealth;
struct AppContext;
struct PendingStart;

// Listens on the display's own exchange, judges each message and keeps the
// listening set-up alive across broker failures.
class ServiceRabbit {
public:
    // What the service needs from the pairing and terminal services.
    struct Links {
        std::function<QString()> displayId{};
        std::function<std::optional<QString>()> pairedTerminalId{};
        std::function<void(const Json &)> updateConfig{};
        // Fetches the current context once, after a consumer came back: what
        // the POS published while nobody listened is lost otherwise.
        std::function<void()> resync{};
        // Where an accepted context goes (the screen's current context).
        std::function<void(const AppContext &)> applyContext{};
        // The link's counters and state for the health summary; none in
        // set-ups that do not keep one.
        std::shared_ptr<ServiceConnectionHealth> health{};
        // A message that could not be decoded, for the error reports.
        std::function<void(const std::exception_ptr &)> reportError{};
        // The application's key at the POS terminal; the deployment default
        // when unset.
        std::function<QString()> componentKey{};
        // Told when the listener starts consuming (true) and whenever it
        // learns that it no longer does or could not start (false).
        std::function<void(bool consuming)> liveLink{};
        // How the link is secured; automatic TLS and the system's
        // authorities when unset.
        std::function<BrokerTlsMode()> brokerTls{};
        std::function<QString()> trustedCaFile{};
    };

    static constexpr Millis kSettleDelay{2000};
    // Pauses between connection attempts vary by half their length either way.
    static constexpr double kReconnectJitter = 0.5;
    // A recovered consumer asks for the current context after a random wait
    // of up to this: a fleet that lost its broker together does not ask the
    // back end all in the same second.
    static constexpr Millis kResyncSpread{6000};
    static constexpr Millis kFutureTolerance{300000};
    static constexpr std::chrono::microseconds kMaxLag{10000000};

    ServiceRabbit();
    ~ServiceRabbit();

    void setLinks(Links links) { m_links = std::move(links); }
    // Whether the link that consumes crosses the network unencrypted.
    bool linkInClear() const { return m_connected && m_amqp && !m_amqp->client().settings().tls; }
    // Lets tests shorten the AMQP client's own attempt spacing.
    void setClientAttemptPolicy(int attempts, Millis wait)
    {
        m_clientAttempts = attempts;
        m_clientWait = wait;
    }

    // Tests ask at once; the fleet benchmark measures the herd without either.
    void setResyncSpread(Millis spread) { m_resyncSpread = spread; }
    void setReconnectJitter(double fraction) { m_reconnectJitter = fraction; }

    QCoro::Task<void> startListen(RabbitMQConfig credentials);
    QCoro::Task<void> stopListen();
    QCoro::Task<void> recoverConnection();
    void onDispose();

    // One delivered message; never throws.
    void onMessage(const QByteArray &body);
    // A delivery refused by its size before it was read.
    void onRefused(qint64 bytes);

    bool isConnected() const { return m_connected; }
    bool isRecovering() const { return m_recovering; }
    int recoveryAttempts() const { return m_recoveryAttempts; }
    int consumerGeneration() const { return m_generation; }
    std::optional<MessageTime> lastCreatedAt() const { return m_lastCreatedAt; }
    AmqpService *amqp() const { return m_amqp.get(); }
    QString queueName() const { return m_queue; }

    QString exchangeName() const;
    static QString connectionName(const QString &componentKey);
    AmqpSettings settingsFor(const RabbitMQConfig &credentials) const;

private:
    QCoro::Task<void> listen(RabbitMQConfig credentials, bool recovered);
    static QCoro::Task<void> settleAndSetUp(ServiceRabbit *self, std::shared_ptr<PendingStart> pending, LifeToken alive,
                                            int session, bool recovered);
    void onSetUpFailed(const std::exception_ptr &error, bool awaited);
    QCoro::Task<void> onConnected();
    void onDisconnected();
    void onError(const AmqpError &error);
    void scheduleRetry();
    void cancelRetry();
    QString componentKey() const;
    QString hashes() const;
    ServiceConnectionHealth *health() const { return m_links.health.get(); }
    void tellLink(bool consuming) const
    {
        if (m_links.liveLink)
            m_links.liveLink(consuming);
    }

    Links m_links;
    bool m_connected = false;
    std::optional<MessageTime> m_lastCreatedAt;
    std::optional<RabbitMQConfig> m_credentials;
    bool m_recovering = false;
    int m_generation = 0;
    // Whether the consumer of the current generation still runs: its first
    // end or error is the only one acted on.
    bool m_consumerLive = false;
    // Each startListen opens a session; work of a replaced one stops.
    int m_session = 0;
    // Listening set-ups begun (starts and recoveries): a start that sees a
    // newer one begun was replaced, not stopped.
    int m_listens = 0;
    int m_recoveryAttempts = 0;
    std::shared_ptr<UtilsTimer> m_retryTimer;
    bool m_disposed = false;
    std::unique_ptr<AmqpService> m_amqp;
    // The completion of the startListen under way, failed if it is superseded.
    std::shared_ptr<struct PendingStart> m_pending;
    QString m_queue;
    int m_clientAttempts = 5;
    Millis m_clientWait{1500};
    Millis m_resyncSpread = kResyncSpread;
    double m_reconnectJitter = kReconnectJitter;
    LifeGuard m_life;
};

} // namespace gs
