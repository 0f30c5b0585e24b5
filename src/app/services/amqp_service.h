#pragma once

#include "services/amqp_client.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include "utils/life_guard.h"

namespace gs {

// Owns the AMQP client of the current listening session: opens the
// connection and channel, and after connection-level errors runs reconnect
// series of five requests 1.5 s apart with a minute's pause between series
// (on average: the settings' jitter varies each pause).
class AmqpService {
public:
    static constexpr int kBudget = 5;
    static constexpr Millis kReconnectDelay{1500};
    static constexpr Millis kSeriesPause{60000};

    explicit AmqpService(AmqpSettings settings);
    ~AmqpService();
    AmqpService(const AmqpService &) = delete;
    AmqpService &operator=(const AmqpService &) = delete;

    // Requests a channel, which opens the connection if needed.
    QCoro::Task<void> connect();
    void handleError(const AmqpError &error);

    AmqpClient &client() { return *m_client; }
    std::optional<int> channelHash() const { return m_channel; }
    void dropChannel() { m_channel.reset(); }
    void setChannel(int hash) { m_channel = hash; }

    int budget() const { return m_budget; }
    int attempt() const { return m_attempt; }
    bool isReconnecting() const { return m_inProgress; }

    std::function<void()> onConnectedCallback;
    std::function<void()> onDisconnectedCallback;
    std::function<void(const AmqpError &)> onErrorCallback;

    // Where AMQP diagnostics go: the debugger console, not the application log.
    static void debugLog(const QString &text);

private:
    QCoro::Task<void> reconnect();

    std::unique_ptr<AmqpClient> m_client;
    std::optional<int> m_channel;
    int m_budget = kBudget;
    bool m_inProgress = false;
    int m_attempt = 0;
    // Work still scheduled when this service is replaced must not act.
    LifeGuard m_life;
};

} // namespace gs
