#include "service_rabbit.h"

#include "async.h"
#include "config/config.h"
#include "error_reporting/error_reporter.h"
#include "logger/logger.h"
#include "logger/support_printer.h"
#include "registry.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "utils/utils_timer.h"

#include <QRandomGenerator>

namespace gs {

// Completes once with success or failure, whichever comes first.
struct PendingStart {
    bool done = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void finish(std::exception_ptr e)
    {
        if (done)
            return;
        done = true;
        error = e;
        if (waiter) {
            auto h = waiter;
            waiter = nullptr;
            h.resume();
        }
    }
};

namespace {

QString timeText(const std::optional<SystemTime> &t)
{
    return t ? SupportPrinter::formatTime(*t) : QStringLiteral("null");
}

ServiceConnectionHealth *health()
{
    return registry().isRegistered<ServiceConnectionHealth>() ? &registry().get<ServiceConnectionHealth>() : nullptr;
}

struct PendingAwaiter {
    std::shared_ptr<PendingStart> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    void await_resume() const
    {
        if (state->error)
            std::rethrow_exception(state->error);
    }
};

} // namespace

ServiceRabbit::ServiceRabbit() = default;

ServiceRabbit::~ServiceRabbit()
{
    *m_alive = false;
}

QString ServiceRabbit::componentKey() const
{
    return registry().isRegistered<Config>() ? registry().get<Config>().componentKey() : QStringLiteral("virur-iziriv-idu");
}

QString ServiceRabbit::exchangeName() const
{
    return (m_links.displayId ? m_links.displayId() : QString()) + QLatin1Char('-') + componentKey();
}

QString ServiceRabbit::connectionName(const QString &componentKey)
{
    static const QString alphabet = QStringLiteral("AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890");
    QString name;
    for (int i = 0; i < 8; ++i)
        name += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    return name + QLatin1Char('_') + componentKey;
}

AmqpSettings ServiceRabbit::settingsFor(const RabbitMQConfig &credentials) const
{
    AmqpSettings s;
    s.host = credentials.host;
    s.virtualHost = credentials.vhost;
    bool ok = false;
    const int port = credentials.port.toInt(&ok, 10);
    s.port = ok ? port : 5672;
    s.user = credentials.user;
    s.password = credentials.password;
    s.maxConnectionAttempts = m_clientAttempts;
    s.reconnectWait = m_clientWait;
    s.maxChannels = 0;
    s.maxFrameSize = 4096;
    s.heartbeatSeconds = 5;
    s.missedHeartbeats = 3;
    s.connectionName = connectionName(componentKey());
    return s;
}

QString ServiceRabbit::hashes() const
{
    const int client = m_amqp ? m_amqp->client().hash() : 0;
    const auto channel = m_amqp ? m_amqp->channelHash() : std::nullopt;
    return QStringLiteral("client: %1, channel: %2").arg(client).arg(channel ? QString::number(*channel) : QStringLiteral("null"));
}

QCoro::Task<void> ServiceRabbit::startListen(RabbitMQConfig credentials)
{
    m_credentials = credentials;
    logI(QStringLiteral("Rabbit startListen запрошен host[%1] port[%2] vhost[%3] user[%4]")
             .arg(credentials.host, credentials.port, credentials.vhost, credentials.user));
    co_await stopListen();
    m_lastCreatedAt.reset();

    m_amqp = std::make_unique<AmqpService>(settingsFor(credentials));
    auto pending = std::make_shared<PendingStart>();
    m_pending = pending;
    auto alive = m_alive;
    m_amqp->onConnectedCallback = [this, pending, alive]() {
        detach([](ServiceRabbit *self, std::shared_ptr<PendingStart> p, std::shared_ptr<bool> a) -> QCoro::Task<void> {
            co_await delay(kSettleDelay);
            if (!*a)
                co_return;
            try {
                co_await self->onConnected();
                p->finish(nullptr);
            } catch (...) {
                p->finish(std::current_exception());
            }
        }(this, pending, alive));
    };
    m_amqp->onDisconnectedCallback = [this, pending]() {
        onDisconnected();
        pending->finish(std::make_exception_ptr(AppError(QStringLiteral("Отключено от AMQP сервера."))));
    };
    m_amqp->onErrorCallback = [this, pending](const AmqpError &e) {
        onError(e);
        pending->finish(std::make_exception_ptr(e));
    };
    QObject::connect(&m_amqp->client(), &AmqpClient::delivered, &m_amqp->client(), [this](const QByteArray &body) { onMessage(body); });
    detach(m_amqp->connect());
    // Named: GCC 12 may destroy temporaries of a co_await expression twice.
    PendingAwaiter awaiter{pending};
    co_await awaiter;
}

QCoro::Task<void> ServiceRabbit::stopListen()
{
    logI(QStringLiteral("Rabbit stopListen запрошен isConnected[%1]").arg(m_connected ? QStringLiteral("true") : QStringLiteral("false")));
    if (auto *h = health())
        h->markRabbitDisconnected();
    cancelRetry();
    if (m_amqp) {
        // Callbacks of the old session must not reach the next one.
        m_amqp->onConnectedCallback = nullptr;
        m_amqp->onDisconnectedCallback = nullptr;
        m_amqp->onErrorCallback = nullptr;
        if (m_connected) {
            try {
                co_await m_amqp->client().close();
            } catch (...) {
            }
        }
    }
    if (auto pending = std::exchange(m_pending, nullptr))
        pending->finish(std::make_exception_ptr(AppError(QStringLiteral("listening was stopped"))));
    m_connected = false;
}

QCoro::Task<void> ServiceRabbit::onConnected()
{
    logI(QStringLiteral("Подключено к AMQP серверу. ") + hashes());
    if (auto *h = health())
        h->markRabbitConnected();
    m_connected = true;
    m_recoveryAttempts = 0;
    cancelRetry();
    const QString name = exchangeName();
    AmqpService *amqp = m_amqp.get();
    auto alive = m_alive;
    try {
        if (!amqp->channelHash()) {
            logI(QStringLiteral("Missing channel"));
            amqp->setChannel(co_await amqp->client().channel());
            logI(QStringLiteral("onChannel %1").arg(*amqp->channelHash()));
        }
        co_await amqp->client().declareExchange(name);
        logI(QStringLiteral("onExchange Channel %1 name %2").arg(*amqp->channelHash()).arg(name));
        const QString queue = co_await amqp->client().bindPrivateQueueAndConsume(name, name);
        if (!*alive)
            co_return;
        const int generation = ++m_generation;
        m_queue = queue;
        logI(QStringLiteral("onConsumer Channel %1 queue %2").arg(*amqp->channelHash()).arg(queue));
        QObject::connect(&amqp->client(), &AmqpClient::consumerEnded, &amqp->client(), [this, generation, queue](const QString &) {
            if (generation != m_generation)
                return;
            logI(QStringLiteral("Rabbit consumer завершен queue[%1]").arg(queue));
            if (auto *h = health())
                h->markRabbitDisconnected();
            m_connected = false;
            detach(recoverConnection());
        });
    } catch (const std::exception &e) {
        logE(QStringLiteral("Error: ") + errorText(std::current_exception()));
        throw;
    }
}

void ServiceRabbit::onDisconnected()
{
    logI(QStringLiteral("Отключено от AMQP сервера. ") + hashes());
    if (auto *h = health())
        h->markRabbitDisconnected();
    m_connected = false;
}

void ServiceRabbit::onError(const AmqpError &error)
{
    logE(QStringLiteral("An error occurred: ") + error.toString() + QLatin1Char(' ') + hashes());
    if (auto *h = health())
        h->markRabbitError(error.toString());
    m_connected = false;
}

QCoro::Task<void> ServiceRabbit::recoverConnection()
{
    if (m_disposed || !m_credentials || m_recovering)
        co_return;
    m_recovering = true;
    logI(QStringLiteral("Rabbit recoverConnection: переподключение consumer"));
    m_lastCreatedAt.reset();
    auto alive = m_alive;
    try {
        co_await startListen(*m_credentials);
    } catch (...) {
        if (!*alive)
            co_return;
        logE(QStringLiteral("Rabbit recoverConnection: ошибка"), errorText(std::current_exception()));
        scheduleRetry();
    }
    if (*alive)
        m_recovering = false;
}

void ServiceRabbit::scheduleRetry()
{
    if (m_disposed || m_connected || (m_retryTimer && m_retryTimer->isActive()))
        return;
    const int n = ++m_recoveryAttempts;
    const int seconds = n >= 6 ? 60 : std::clamp(1 << n, 2, 60);
    logI(QStringLiteral("Rabbit recoverConnection: планируем повтор attempt[%1] delaySec[%2]").arg(n).arg(seconds));
    m_retryTimer = UtilsTimer::create(std::chrono::seconds(seconds), [this](UtilsTimer &timer) {
        // One shot: the periodic timer is stopped at its first tick.
        timer.cancel();
        if (!m_disposed && !m_connected) {
            // A retry that fires while the previous recovery still runs would be skipped.
            m_recovering = false;
            detach(recoverConnection());
        }
    });
}

void ServiceRabbit::cancelRetry()
{
    if (m_retryTimer) {
        m_retryTimer->cancel();
        m_retryTimer.reset();
    }
}

void ServiceRabbit::onDispose()
{
    m_disposed = true;
    cancelRetry();
    detach(stopListen());
}

void ServiceRabbit::onMessage(const QByteArray &body)
{
    const QString bodyText = QString::fromUtf8(body);
    logD(QStringLiteral("Received ") + bodyText);
    auto *h = health();
    if (h)
        h->markRabbitMessageReceived();
    try {
        const RabbitMessage message = RabbitMessage::fromBody(body);
        QString messageTerminalId;
        QString messageComponentKey;
        if (const auto *task = std::get_if<CreateTaskData>(&message.data)) {
            messageTerminalId = task->terminalId;
            messageComponentKey = task->componentKey;
        } else if (const auto *config = std::get_if<UpdateConfigData>(&message.data)) {
            messageTerminalId = config->terminalId;
            messageComponentKey = config->key;
        }
        const QString displayId = m_links.displayId ? m_links.displayId() : QString();
        const QString key = componentKey();
        if (messageTerminalId != displayId || messageComponentKey != key) {
            logT(QStringLiteral("Игнор сообщения: не совпали terminalId или componentKey messageTerminalId[%1] expectedTerminalId[%2] "
                                "messageComponentKey[%3] expectedComponentKey[%4]")
                     .arg(messageTerminalId, displayId, messageComponentKey, key));
            if (h)
                h->markRabbitIgnored(QStringLiteral("несовпадение_terminal_или_component"));
            return;
        }
        if (message.isConfigUpdate()) {
            if (m_links.updateConfig)
                m_links.updateConfig(std::get<UpdateConfigData>(message.data).data);
            return;
        }
        if (!message.isGsUpdateContext()) {
            logT(QStringLiteral("Игнор rabbit-сообщения с неподдерживаемым методом method[%1]").arg(message.method));
            if (h)
                h->markRabbitIgnored(QStringLiteral("неподдерживаемый_метод"));
            return;
        }
        const CreateTaskData &task = std::get<CreateTaskData>(message.data);
        const AppContext &context = task.payload;
        const std::optional<QString> paired = m_links.pairedTerminalId ? m_links.pairedTerminalId() : std::nullopt;
        if (!paired || !context.terminalId || *paired != *context.terminalId) {
            logI(QStringLiteral("Игнор сообщения от другого терминала. messageTerminalId[%1] contextTerminalId[%2] payloadTerminalId[%3]")
                     .arg(messageTerminalId, context.terminalId.value_or(QStringLiteral("null")), paired.value_or(QStringLiteral("null"))));
            if (h)
                h->markRabbitIgnored(QStringLiteral("несовпадение_payload_terminal"));
            return;
        }

        const SystemTime now = clock().now();
        const std::optional<SystemTime> created = task.createdAt;
        if (m_lastCreatedAt && *m_lastCreatedAt > now + kFutureTolerance) {
            logE(QStringLiteral("Сброс некорректного prevCreatedAt из будущего prevCreatedAt[%1] now[%2]").arg(timeText(m_lastCreatedAt), timeText(now)));
            m_lastCreatedAt.reset();
        }
        const std::optional<SystemTime> prev = m_lastCreatedAt;
        if (created && *created > now + kFutureTolerance) {
            logE(QStringLiteral("Игнор сообщения с подозрительным createdAt из будущего newCreatedAt[%1] now[%2]").arg(timeText(created), timeText(now)));
            if (h)
                h->markRabbitIgnored(QStringLiteral("createdAt_из_будущего"));
            return;
        }
        if (created && prev && *created < *prev) {
            const auto lag = std::chrono::duration_cast<std::chrono::microseconds>(*prev - *created);
            const qint64 lagMs = lag.count() / 1000;
            if (lag > kMaxLag) {
                logI(QStringLiteral("Игнор старого сообщения. prevCreatedAt[%1] newCreatedAt[%2] deltaMs[%3]").arg(timeText(prev), timeText(created)).arg(lagMs));
                if (h)
                    h->markRabbitIgnored(QStringLiteral("старое_сообщение"));
                return;
            }
            logI(QStringLiteral("Принимаем слегка несортированное сообщение prevCreatedAt[%1] newCreatedAt[%2] deltaMs[%3]")
                     .arg(timeText(prev), timeText(created))
                     .arg(lagMs));
        }
        if (!created) {
            logI(QStringLiteral("Применяем контекст без createdAt prevCreatedAt[%1] contextTerminalId[%2]")
                     .arg(timeText(prev), context.terminalId.value_or(QStringLiteral("null"))));
        }

        m_lastCreatedAt = created;
        const QString orderId = context.order ? context.order->id : QStringLiteral("null");
        const QString orderNumber = context.order ? context.order->number.value_or(QStringLiteral("null")) : QStringLiteral("null");
        logI(QStringLiteral("Применяем app context createdAt[%1] currentPosScreen[%2] orderOpened[%3] orderId[%4] orderNumber[%5]")
                 .arg(timeText(created), context.currentPosScreen.value_or(QStringLiteral("null")),
                      context.orderOpened ? (*context.orderOpened ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null"),
                      orderId, orderNumber));
        registry().get<ServiceAppContext>().setContext(context);
        if (h)
            h->markContextUpdated(created ? std::optional<QString>(timeText(created)) : std::nullopt);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logE(QStringLiteral("Failed decode payload [") + bodyText + QLatin1Char(']'), errorText(error));
        if (h)
            h->markRabbitDecodeError(errorText(error));
        try {
            if (registry().isRegistered<ErrorReporter>())
                registry().get<ErrorReporter>().captureException(error);
        } catch (...) {
        }
    }
}

} // namespace gs
