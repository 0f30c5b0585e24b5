/*
 * Keeps a listening session connected. connect() asks the client for a channel; its failures and
 * the client's error signal go through handleError(), which starts reconnect() for the kinds that
 * need it. reconnect() closes what is left, pauses and calls connect() again, so the two alternate
 * until a channel opens. They share the budget and the in-progress flag, and check a life token
 * after a wait before touching members, because the service may be gone by then.
 */
#include "amqp_service.h"

#include "async.h"

#include <cstdio>

namespace gs {

AmqpService::AmqpService(AmqpSettings settings) : m_client(std::make_unique<AmqpClient>(std::move(settings)))
{
    QObject::connect(m_client.get(), &AmqpClient::clientError, m_client.get(), [this](const QString &message, int kind, int code) {
        handleError(AmqpError(AmqpError::Kind(kind), message, code));
    });
}

AmqpService::~AmqpService()
{
    m_life.end();
}

void AmqpService::debugLog(const QString &text)
{
    // Quiet like the console log (benchmarks, the fleet of many listeners).
    static const bool quiet = qEnvironmentVariableIsSet("GS_LOG_QUIET");
    if (quiet)
        return;
    std::fprintf(stderr, "[AMQP] %s\n", text.toUtf8().constData());
}

QCoro::Task<void> AmqpService::connect()
{
    auto alive = m_life.token();
    debugLog(QStringLiteral(" [*] AMQP запрошено подключение client[%1] reconnectAttempt[%2] оставшийсяБюджет[%3]")
                 .arg(m_client->hash())
                 .arg(m_attempt)
                 .arg(m_budget));
    std::optional<AmqpError> failure;
    int channel = 0;
    try {
        channel = co_await m_client->channel();
    } catch (const AmqpError &e) {
        failure = e;
    } catch (const std::exception &e) {
        failure = AmqpError(AmqpError::Kind::Other, QString::fromUtf8(e.what()));
    }
    if (!alive)
        co_return;
    if (failure) {
        handleError(*failure);
        co_return;
    }
    m_channel = channel;
    m_budget = kBudget;
    m_inProgress = false;
    m_attempt = 0;
    debugLog(QStringLiteral("\u001b[32m AMQP client Connected channel[%1]").arg(channel));
    if (onConnectedCallback)
        onConnectedCallback();
}

void AmqpService::handleError(const AmqpError &error)
{
    debugLog(QStringLiteral(" [*] Исключение AMQP %1 идетПереподключение[%2] оставшийсяБюджет[%3]\n%4")
                 .arg(error.toString(), m_inProgress ? QStringLiteral("true") : QStringLiteral("false"))
                 .arg(m_budget)
                 .arg(error.stackTrace()));
    if (onErrorCallback)
        onErrorCallback(error);
    // Heartbeat and Other errors start nothing here; Other includes "client retired", so a retired
    // client is not reconnected. The detached task lets connect() finish instead of nesting one
    // round in the next.
    if (error.needsReconnect())
        detach(reconnect());
}

QCoro::Task<void> AmqpService::reconnect()
{
    auto alive = m_life.token();
    if (m_inProgress) {
        debugLog(QStringLiteral(" [*] Переподключение уже выполняется, пропускаем"));
        co_return;
    }
    m_inProgress = true;
    ++m_attempt;
    --m_budget;
    debugLog(QStringLiteral(" [*] Попытка переподключения[%1] оставшийсяБюджет[%2]").arg(m_attempt).arg(m_budget));
    // From a budget of 5, the first request fails and four reconnects leave 4, 3, 2 and 1: five
    // requests in all. The fifth reconnect reaches 0 and waits out the series pause. m_attempt
    // counts on across series until a channel opens.
    if (m_budget <= 0) {
        debugLog(QStringLiteral(" [*] Серия попыток AMQP исчерпана; повтор через 1 минуту"));
        co_await delay(jittered(kSeriesPause, m_client->settings().jitter));
        if (!alive)
            co_return;
        m_budget = kBudget;
        m_inProgress = false;
        co_await connect();
        co_return;
    }
    if (m_channel) {
        try {
            co_await m_client->closeChannel();
        } catch (const std::exception &e) {
            debugLog(QStringLiteral(" [*] Не удалось закрыть канал во время переподключения %1").arg(QString::fromUtf8(e.what())));
        }
        if (!alive)
            co_return;
    }
    m_channel.reset();
    try {
        co_await m_client->close();
    } catch (const std::exception &e) {
        debugLog(QStringLiteral(" [*] Не удалось закрыть клиент во время переподключения %1").arg(QString::fromUtf8(e.what())));
    }
    if (!alive)
        co_return;
    // An exception escaping from the callback would leave m_inProgress set, and later reconnects
    // would be skipped.
    try {
        if (onDisconnectedCallback)
            onDisconnectedCallback();
    } catch (...) {
    }
    co_await delay(jittered(kReconnectDelay, m_client->settings().jitter));
    if (!alive)
        co_return;
    // Cleared before connect(), whose failure leads back into reconnect() and would be skipped
    // there otherwise.
    m_inProgress = false;
    co_await connect();
}

} // namespace gs
