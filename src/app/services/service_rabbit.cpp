/*
 * Keeps a consumer attached to this display's broker exchange and turns accepted messages into
 * context and config updates. listen stops the old session, builds a new AmqpService and waits on
 * a PendingStart, which the set-up or a failure completes. The connected callback leads through
 * settleAndSetUp to onConnected, where the consumer is attached. A lost consumer or failed set-up
 * goes to recoverConnection or scheduleRetry, which lead back to listen. Coroutines can outlast
 * their session, so after waits they check the life token and m_session. onMessage puts a body
 * through size, shape, address, pairing and time checks before applying it.
 */
#include "service_rabbit.h"

#include "async.h"
#include "config/deployment_settings.h"
#include "logger/logger.h"
#include "logger/support_printer.h"
#include "models/app_context.h"
#include "input_limits.h"
#include "rest/mask.h"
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
        // The connected, disconnected and error callbacks all report here, and later reports of
        // the same session must not resume the waiter again.
        if (done)
            return;
        done = true;
        error = e;
        if (waiter) {
            // The waiter is cleared before it resumes, since the resumed code runs inside this
            // call and may come back to this object.
            auto h = waiter;
            waiter = nullptr;
            h.resume();
        }
    }
};

namespace {

QString timeText(const std::optional<MessageTime> &t)
{
    return t ? SupportPrinter::formatTime(*t) : QStringLiteral("null");
}

// The listening it waited for was stopped or replaced by a newer one.
struct ListenStoppedError : AppError {
    ListenStoppedError() : AppError(QStringLiteral("listening was stopped")) {}
};

// Shares ownership of the state, so it outlives the service's own m_pending. A state already
// finished does not suspend, and a stored error is rethrown in the waiting coroutine.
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
    // Ends the token that suspended coroutines hold a copy of, so they return instead of using
    // this object.
    m_life.end();
}

QString ServiceRabbit::componentKey() const
{
    return m_links.componentKey ? m_links.componentKey() : QString::fromLatin1(DeploymentSettings::kDefaultComponentKey);
}

QString ServiceRabbit::exchangeName() const
{
    // Display "D1" with key "main" gives "D1-main". Without a display id the name starts with the
    // dash.
    return (m_links.displayId ? m_links.displayId() : QString()) + QLatin1Char('-') + componentKey();
}

// Eight random characters precede the key, so connections with the same component key can be told
// apart. A new name is drawn for every session.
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
    // The port arrives as text. Anything that is not a whole decimal number, an empty text
    // included, falls back to 5672, the standard AMQP port.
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
    s.jitter = m_reconnectJitter;
    const BrokerTlsMode mode = m_links.brokerTls ? m_links.brokerTls() : BrokerTlsMode::automatic;
    // Needs the parsed port, so it comes after s.port is set.
    s.tls = brokerUsesTls(mode, s.port);
    s.caFile = m_links.trustedCaFile ? m_links.trustedCaFile() : QString();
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
    auto alive = m_life.token();
    // listen raises m_listens as its first step and a QCoro task starts running when called, so
    // this is the number that call will get.
    const int mine = m_listens + 1;
    try {
        auto listening = listen(std::move(credentials), false);
        co_await listening;
    } catch (const ListenStoppedError &) {
        // Replaced by a newer set-up, which reports how listening went: the
        // replaced one failed nothing anyone should be shown.
        if (!alive || m_listens == mine)
            throw;
        logI(QStringLiteral("Rabbit startListen replaced by a newer one"));
    }
}

QCoro::Task<void> ServiceRabbit::listen(RabbitMQConfig credentials, bool recovered)
{
    // Raised before stopListen, which resumes the previous startListen on the spot. That one must
    // already see a newer count to know it was replaced.
    ++m_listens;
    // Kept so that recoverConnection can start again without the caller.
    m_credentials = credentials;
    logI(QStringLiteral("Rabbit startListen запрошен host[%1] port[%2] vhost[%3] user[%4]")
             .arg(credentials.host, credentials.port, credentials.vhost, credentials.user));
    auto alive = m_life.token();
    co_await stopListen();
    if (!alive)
        co_return;
    // A new session starts without a reference time, so its first context is not turned away as
    // older than one from the session before.
    m_lastCreatedAt.reset();

    // The callbacks below capture this number, and coroutines started by them compare it with
    // m_session to see whether they were replaced.
    const int session = ++m_session;
    m_amqp = std::make_unique<AmqpService>(settingsFor(credentials));
    // Shared by the callbacks, m_pending and the awaiter, so whichever comes last can still finish
    // or read it.
    auto pending = std::make_shared<PendingStart>();
    m_pending = pending;
    m_amqp->onConnectedCallback = [this, pending, alive, session, recovered]() {
        // Every consumer after the first of this session comes back from a
        // reconnect, so it is a recovered one too.
        const bool fromRecovery = recovered || pending->done;
        detach(settleAndSetUp(this, pending, alive, session, fromRecovery));
    };
    // finish counts only while the start is still awaited. For a later drop of the same session
    // just onDisconnected has an effect.
    m_amqp->onDisconnectedCallback = [this, pending]() {
        onDisconnected();
        pending->finish(std::make_exception_ptr(AppError(QStringLiteral("Отключено от AMQP сервера."))));
    };
    m_amqp->onErrorCallback = [this, pending](const AmqpError &e) {
        onError(e);
        pending->finish(std::make_exception_ptr(e));
    };
    // The client is also the context object, so both connections end with it and a retired session
    // delivers nothing more.
    QObject::connect(&m_amqp->client(), &AmqpClient::delivered, &m_amqp->client(), [this](const QByteArray &body) { onMessage(body); });
    QObject::connect(&m_amqp->client(), &AmqpClient::refused, &m_amqp->client(), [this](qint64 bytes) { onRefused(bytes); });
    // Started only after callbacks and signals are in place, so an early result is not missed. A
    // failure that comes before the await below is kept in pending and thrown there.
    detach(m_amqp->connect());
    // Named: GCC 12 may destroy temporaries of a co_await expression twice.
    PendingAwaiter awaiter{pending};
    co_await awaiter;
}

// Static, with the service passed as a pointer: after each wait alive has to be tested before self
// is used at all.
QCoro::Task<void> ServiceRabbit::settleAndSetUp(ServiceRabbit *self, std::shared_ptr<PendingStart> pending, LifeToken alive,
                                                int session, bool recovered)
{
    co_await delay(kSettleDelay);
    // A disconnect and a new listen may have happened during the delay, and then this connection
    // is no longer the one to set up.
    if (!alive || self->m_session != session || self->m_disposed)
        co_return;
    // The error is carried out of the catch block, so the session check below comes before any
    // reaction to it.
    std::exception_ptr failure;
    try {
        co_await self->onConnected();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || self->m_session != session)
        co_return;
    if (failure) {
        // Read before finish, which sets done. True means this was the session's first set-up and
        // a listen call is still waiting for its result.
        const bool awaited = !pending->done;
        // Resumes the waiting listen at once, so its caller handles the error before onSetUpFailed
        // runs.
        pending->finish(failure);
        self->onSetUpFailed(failure, awaited);
        co_return;
    }
    pending->finish(nullptr);
    // A first start asks for nothing here. Only a consumer that came back may have missed messages
    // in between.
    if (!recovered || !self->m_links.resync)
        co_return;
    // The upper bound of bounded is exclusive, hence the added one: a spread of 3000 gives 0 to
    // 3000 ms. Displays that lost the same broker then ask at different moments.
    const Millis wait(self->m_resyncSpread.count() > 0 ? QRandomGenerator::global()->bounded(qint64(self->m_resyncSpread.count()) + 1) : 0);
    if (wait.count() > 0) {
        co_await delay(wait);
        // A consumer that failed or was replaced meanwhile asks after its next recovery.
        if (!alive || self->m_session != session || self->m_disposed || !self->m_connected)
            co_return;
    }
    logI(QStringLiteral("Rabbit consumer восстановлен: запрашиваем текущий контекст"));
    self->m_links.resync();
}

void ServiceRabbit::onSetUpFailed(const std::exception_ptr &error, bool awaited)
{
    // A half set-up (connection up, no consumer) hears nothing: it counts as
    // a failure of the link and is always followed by another attempt.
    if (auto *h = health())
        h->markRabbitError(errorText(error));
    m_connected = false;
    tellLink(false);
    // A failed first set-up waits for the retry timer. If recoverConnection was the waiting caller
    // it has already planned that retry, and scheduleRetry leaves an active timer alone. A failure
    // after the client's own reconnect has no waiting caller, so a full new session starts at
    // once.
    if (awaited)
        scheduleRetry();
    else
        detach(recoverConnection());
}

QCoro::Task<void> ServiceRabbit::stopListen()
{
    logI(QStringLiteral("Rabbit stopListen запрошен isConnected[%1]").arg(m_connected ? QStringLiteral("true") : QStringLiteral("false")));
    if (auto *h = health())
        h->markRabbitDisconnected();
    cancelRetry();
    // Raised before the pending start is finished, so code resumed by finish, and set-up steps
    // still suspended, find their session replaced.
    ++m_session;
    // Keeps the end of the old consumer, which closing brings about, from being taken for a loss
    // that needs recovery.
    m_consumerLive = false;
    // Taken out of the member first, because finish resumes the waiting listen inside this call.
    if (auto pending = std::exchange(m_pending, nullptr))
        pending->finish(std::make_exception_ptr(ListenStoppedError()));
    const bool wasConnected = m_connected;
    m_connected = false;
    // Moving it out leaves m_amqp null during the close below, so nothing can reach the old
    // service through the member.
    if (auto old = std::move(m_amqp)) {
        // Callbacks of the old session must not reach the next one.
        old->onConnectedCallback = nullptr;
        old->onDisconnectedCallback = nullptr;
        old->onErrorCallback = nullptr;
        // Only a session with an attached consumer is closed in an orderly way. A broken or
        // half-built one is just destroyed. Errors of the close are swallowed, as the session is
        // given up either way.
        if (wasConnected) {
            auto alive = m_life.token();
            try {
                co_await old->client().close();
            } catch (...) {
            }
            if (!alive)
                co_return;
        }
        // Destroying it retires its client without waiting for the worker.
    }
}

QCoro::Task<void> ServiceRabbit::onConnected()
{
    logI(QStringLiteral("Подключено к AMQP серверу. ") + hashes());
    if (m_amqp && !m_amqp->client().settings().tls)
        logW(QStringLiteral("Broker link not encrypted: %1:%2").arg(m_amqp->client().settings().host).arg(m_amqp->client().settings().port));
    const QString name = exchangeName();
    // A plain pointer, valid only while the session is current. That is why current() follows each
    // wait before amqp is used again.
    AmqpService *amqp = m_amqp.get();
    const int session = m_session;
    auto alive = m_life.token();
    // After every wait: a replaced session's service is gone.
    auto current = [this, alive, session] {
        if (!alive || m_session != session)
            throw ListenStoppedError();
    };
    try {
        // After a reconnect the service may still hold a channel, which is then used as it is.
        if (!amqp->channelHash()) {
            logI(QStringLiteral("Missing channel"));
            const int channel = co_await amqp->client().channel();
            current();
            amqp->setChannel(channel);
            logI(QStringLiteral("onChannel %1").arg(channel));
        }
        co_await amqp->client().declareExchange(name);
        current();
        const int channel = amqp->channelHash().value_or(0);
        logI(QStringLiteral("onExchange Channel %1 name %2").arg(channel).arg(name));
        const QString queue = co_await amqp->client().bindPrivateQueueAndConsume(name, name);
        current();
        // Connections made for an earlier consumer stay on the same client after a reconnect. The
        // number lets their handlers see that they belong to an older consumer.
        const int generation = ++m_generation;
        m_queue = queue;
        logI(QStringLiteral("onConsumer Channel %1 queue %2").arg(channel).arg(queue));
        QObject::connect(&amqp->client(), &AmqpClient::consumerEnded, &amqp->client(), [this, generation, queue](const QString &) {
            // m_consumerLive makes the first of the two signals, ended or failed, win, so one loss
            // starts one recovery.
            if (generation != m_generation || !m_consumerLive)
                return;
            m_consumerLive = false;
            logI(QStringLiteral("Rabbit consumer завершен queue[%1]").arg(queue));
            if (auto *h = health())
                h->markRabbitDisconnected();
            // With m_connected already false, the stopListen inside the recovery skips the orderly
            // close and drops the old service.
            m_connected = false;
            tellLink(false);
            detach(recoverConnection());
        });
        QObject::connect(&amqp->client(), &AmqpClient::consumerFailed, &amqp->client(),
                         [this, generation, queue](const QString &message, int kind, int code) {
                             if (generation != m_generation || !m_consumerLive)
                                 return;
                             m_consumerLive = false;
                             // The signal carries the kind as a plain int, so the error is put
                             // together again here for one uniform text.
                             const AmqpError error(AmqpError::Kind(kind), message, code);
                             logE(QStringLiteral("Ошибка потока Rabbit consumer queue[%1]").arg(queue), error.toString());
                             if (auto *h = health())
                                 h->markRabbitError(error.toString());
                             m_connected = false;
                             tellLink(false);
                             detach(recoverConnection());
                         });
        // Connected means a consumer is attached, and only that.
        m_consumerLive = true;
        m_connected = true;
        // A success starts the back-off over: the next failure waits 2 seconds again.
        m_recoveryAttempts = 0;
        // A retry planned by an earlier failure would otherwise still be pending beside a working
        // consumer.
        cancelRetry();
        if (auto *h = health())
            h->markRabbitConnected();
        tellLink(true);
    } catch (const ListenStoppedError &) {
        throw;
    } catch (...) {
        // The retired client of a replaced session fails its pending steps:
        // that is no failure of this set-up.
        if (!alive || m_session != session)
            throw ListenStoppedError();
        logE(QStringLiteral("Error: ") + errorText(std::current_exception()));
        throw;
    }
}

// Starts no recovery of its own. If the client connects again in the same session, the connected
// callback runs the set-up anew.
void ServiceRabbit::onDisconnected()
{
    logI(QStringLiteral("Отключено от AMQP сервера. ") + hashes());
    if (auto *h = health())
        h->markRabbitDisconnected();
    m_connected = false;
    tellLink(false);
}

void ServiceRabbit::onError(const AmqpError &error)
{
    // The refusal in a line of its own, as the connection's worker put it:
    // "Broker TLS: <reason> for <host>:<port>".
    if (error.kind() == AmqpError::Kind::Tls) {
        const QString message = error.message();
        // Cuts off whatever stands before the marker: "x: Broker TLS: expired for h:5671" is
        // logged from "Broker TLS:" on. Without the marker the whole message is logged.
        const qsizetype at = message.indexOf(QStringLiteral("Broker TLS: "));
        logE(at >= 0 ? message.mid(at) : message);
    }
    logE(QStringLiteral("An error occurred: ") + error.toString() + QLatin1Char(' ') + hashes());
    if (auto *h = health())
        h->markRabbitError(error.toString());
    m_connected = false;
    tellLink(false);
}

QCoro::Task<void> ServiceRabbit::recoverConnection()
{
    // No credentials means listen has never run. m_recovering lets one recovery run at a time,
    // however many failure paths ask for it.
    if (m_disposed || !m_credentials || m_recovering)
        co_return;
    m_recovering = true;
    logI(QStringLiteral("Rabbit recoverConnection: переподключение consumer"));
    m_lastCreatedAt.reset();
    auto alive = m_life.token();
    try {
        // Passed as a copy, because listen writes m_credentials itself.
        auto listening = listen(*m_credentials, true);
        co_await listening;
    } catch (const ListenStoppedError &) {
        // A newer startListen took over; it owns what happens next.
    } catch (...) {
        if (!alive)
            co_return;
        logE(QStringLiteral("Rabbit recoverConnection: ошибка"), errorText(std::current_exception()));
        // listen has failed, not been replaced, so the next attempt is left to the timer.
        scheduleRetry();
    }
    if (alive)
        m_recovering = false;
}

void ServiceRabbit::scheduleRetry()
{
    // Several paths can report the same failure. An active timer absorbs the later calls, so
    // m_recoveryAttempts rises once per planned retry.
    if (m_disposed || m_connected || (m_retryTimer && m_retryTimer->isActive()))
        return;
    const int n = ++m_recoveryAttempts;
    // Doubles from 2: attempts 1 to 5 wait 2, 4, 8, 16 and 32 seconds, and from the sixth on it is
    // 60. Testing n first also keeps the shift small however long the broker stays away.
    const int seconds = n >= 6 ? 60 : std::clamp(1 << n, 2, 60);
    logI(QStringLiteral("Rabbit recoverConnection: планируем повтор attempt[%1] delaySec[%2]").arg(n).arg(seconds));
    m_retryTimer = UtilsTimer::create(std::chrono::seconds(seconds), [this](UtilsTimer &timer) {
        // One shot: the periodic timer is stopped at its first tick.
        timer.cancel();
        // A recovery still under way is left alone: one at a time.
        if (!m_disposed && !m_connected)
            detach(recoverConnection());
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
    // Set first, so that set-ups, recoveries and retries that wake later give up instead of
    // starting a new session.
    m_disposed = true;
    cancelRetry();
    // Not awaited: the stop runs at once up to its first wait, and a pending startListen is told
    // that listening was stopped.
    detach(stopListen());
}

void ServiceRabbit::onRefused(qint64 bytes)
{
    // Sized before anything reads it: a body this big is neither masked,
    // logged nor decoded, so one publisher cannot stall or crash the screen.
    logE(QStringLiteral("Message too large: %1 bytes").arg(bytes));
    if (auto *h = health()) {
        h->markRabbitMessageReceived();
        h->markRabbitRefused();
    }
}

void ServiceRabbit::onMessage(const QByteArray &body)
{
    if (body.size() > kMaxBrokerBodyBytes) {
        onRefused(body.size());
        return;
    }
    auto *h = health();
    // The shape is checked on the raw bytes before masking and decoding parse them. The view
    // copies nothing and is used only while body lives.
    if (const auto problem = jsonShapeProblem(std::string_view(body.constData(), std::size_t(body.size())))) {
        logE(QStringLiteral("Message refused: %1 [%2]").arg(*problem, bodyFingerprint(body)));
        if (h) {
            h->markRabbitMessageReceived();
            h->markRabbitRefused();
        }
        return;
    }
    // The PIN of an "update_config" never reaches a log line or a report.
    // The body is quoted once, cut to a bounded length; the decode failure
    // names it by its size and digest.
    logD(QStringLiteral("Received ") + cutForLog(maskBodyText(QString::fromUtf8(body)), body));
    if (h)
        h->markRabbitMessageReceived();
    try {
        const RabbitMessage message = RabbitMessage::fromBody(body);
        QString messageTerminalId;
        QString messageComponentKey;
        // The two message kinds keep their address in different fields. Both are brought to one
        // pair of texts, so a single comparison serves them.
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
        // Handled before the pairing check, so a display that is not paired yet can still get its
        // configuration.
        if (message.isConfigUpdate()) {
            if (m_links.updateConfig)
                m_links.updateConfig(std::get<UpdateConfigData>(message.data).data);
            return;
        }
        // Has to come before the std::get below, which throws if the message holds another
        // alternative.
        if (!message.isGsUpdateContext()) {
            logT(QStringLiteral("Игнор rabbit-сообщения с неподдерживаемым методом method[%1]").arg(message.method));
            if (h)
                h->markRabbitIgnored(QStringLiteral("неподдерживаемый_метод"));
            return;
        }
        const CreateTaskData &task = std::get<CreateTaskData>(message.data);
        const AppContext &context = task.payload;
        const std::optional<QString> paired = m_links.pairedTerminalId ? m_links.pairedTerminalId() : std::nullopt;
        // A second, separate check: the address above names this display, while this one compares
        // the POS terminal in the context with the paired one. Without a pairing, or without a
        // terminal in the context, nothing is applied.
        if (!paired || !context.terminalId || *paired != *context.terminalId) {
            logI(QStringLiteral("Игнор сообщения от другого терминала. messageTerminalId[%1] contextTerminalId[%2] payloadTerminalId[%3]")
                     .arg(messageTerminalId, context.terminalId.value_or(QStringLiteral("null")), paired.value_or(QStringLiteral("null"))));
            if (h)
                h->markRabbitIgnored(QStringLiteral("несовпадение_payload_terminal"));
            return;
        }

        // Microseconds throughout: a message may carry any year from 0001 to 9999.
        const MessageTime now = toMessageTime(clock().now());
        const std::optional<MessageTime> created = task.createdAt;
        // The stored time can lie ahead after the local clock was set back. Left in place, it
        // would make correctly stamped messages look old and be ignored.
        if (m_lastCreatedAt && *m_lastCreatedAt > now + kFutureTolerance) {
            logE(QStringLiteral("Сброс некорректного prevCreatedAt из будущего prevCreatedAt[%1] now[%2]").arg(timeText(m_lastCreatedAt), timeText(now)));
            m_lastCreatedAt.reset();
        }
        const std::optional<MessageTime> prev = m_lastCreatedAt;
        if (created && *created > now + kFutureTolerance) {
            logE(QStringLiteral("Игнор сообщения с подозрительным createdAt из будущего newCreatedAt[%1] now[%2]").arg(timeText(created), timeText(now)));
            if (h)
                h->markRabbitIgnored(QStringLiteral("createdAt_из_будущего"));
            return;
        }
        // Equal times pass without remark, and so does a message when either time is missing.
        if (created && prev && *created < *prev) {
            const std::chrono::microseconds lag = *prev - *created;
            // Only for the log: 1500 microseconds show as 1 ms, while the comparison below uses
            // the full value. A lag of exactly kMaxLag is still accepted.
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

        // A context without createdAt clears the reference, so the next message is not compared
        // with an earlier one.
        m_lastCreatedAt = created;
        const QString orderId = context.order ? context.order->id : QStringLiteral("null");
        const QString orderNumber = context.order ? context.order->number.value_or(QStringLiteral("null")) : QStringLiteral("null");
        logI(QStringLiteral("Применяем app context createdAt[%1] currentPosScreen[%2] orderOpened[%3] orderId[%4] orderNumber[%5]")
                 .arg(timeText(created), context.currentPosScreen.value_or(QStringLiteral("null")),
                      context.orderOpened ? (*context.orderOpened ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null"),
                      orderId, orderNumber));
        // Runs before the health mark, so a context whose application throws is not counted as
        // updated.
        if (m_links.applyContext)
            m_links.applyContext(context);
        if (h)
            h->markContextUpdated(created ? std::optional<QString>(timeText(created)) : std::nullopt);
    } catch (...) {
        // Exceptions from updateConfig and applyContext land here too, not only those of the
        // decoder.
        const std::exception_ptr error = std::current_exception();
        // A decoder may quote the value it refused, which can be as long as
        // the body.
        const QString why = cutForLog(errorText(error), body, 512);
        logE(QStringLiteral("Failed decode payload [") + bodyFingerprint(body) + QLatin1Char(']'), why);
        if (h)
            h->markRabbitDecodeError(why);
        // A throwing reporter is silenced, because this runs in a slot and an exception must not
        // pass through Qt's signal delivery.
        try {
            if (m_links.reportError)
                m_links.reportError(error);
        } catch (...) {
        }
    }
}

} // namespace gs
