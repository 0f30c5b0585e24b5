#include "amqp_client.h"

#include "thread_handover.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace gs {

namespace {

std::atomic<int> g_nextHash{1000};

amqp_bytes_t bytesOf(const QByteArray &b)
{
    return amqp_bytes_t{size_t(b.size()), const_cast<char *>(b.constData())};
}

QString textOf(amqp_bytes_t b)
{
    return QString::fromUtf8(static_cast<const char *>(b.bytes), qsizetype(b.len));
}

} // namespace

QString AmqpError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionFailed: return QStringLiteral("ConnectionFailedException");
    case Kind::Connection: return QStringLiteral("ConnectionException");
    case Kind::Channel: return QStringLiteral("ChannelException");
    case Kind::Fatal: return QStringLiteral("FatalException");
    case Kind::Heartbeat: return QStringLiteral("HeartbeatFailedException");
    case Kind::Other: return QStringLiteral("AmqpException");
    }
    return QStringLiteral("AmqpException");
}

QString AmqpError::toString() const
{
    return kindName(m_kind) + QStringLiteral(": ") + m_message + (m_code ? QStringLiteral(" (code %1)").arg(m_code) : QString());
}

// Shared by a client and its worker: the retirement flag and the socket the
// worker may be blocked on. A retired worker makes no further connection
// attempt and runs no further job; at exit its socket is shut down so that
// a wait on a silent peer returns at once.
struct AmqpWorkerControl {
    std::mutex mutex;
    std::condition_variable wake;
    bool retired = false;
    bool interrupted = false;
    int fd = -1;

    bool isRetired()
    {
        std::lock_guard lock(mutex);
        return retired;
    }
    void setSocket(int socket)
    {
        std::lock_guard lock(mutex);
        fd = socket;
        // Opened just after the interruption: no wait may start on it.
        if (interrupted && fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    void retire(bool interrupt)
    {
        {
            std::lock_guard lock(mutex);
            retired = true;
            interrupted = interrupted || interrupt;
            // Under the lock: the worker forgets the socket under it before
            // closing it, so this never touches a descriptor reused since.
            if (interrupt && fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
        }
        wake.notify_all();
    }
    // Sleeps for `wait` unless retired meanwhile; returns whether retired.
    bool sleepUnlessRetired(Millis wait)
    {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, wait, [this] { return retired; });
    }
};

namespace {

// Every worker thread not yet ended, for the bounded wait at exit (UI thread only).
struct RunningWorker {
    QPointer<QThread> thread;
    std::shared_ptr<AmqpWorkerControl> control;
};

std::vector<RunningWorker> &runningWorkerList()
{
    static std::vector<RunningWorker> list;
    return list;
}

void pruneRunningWorkers()
{
    auto &list = runningWorkerList();
    std::erase_if(list, [](const RunningWorker &w) { return !w.thread || w.thread->isFinished(); });
}

} // namespace

// Lives on the client's thread; every rabbitmq-c call happens here.
class AmqpWorker : public QObject {
    Q_OBJECT

public:
    AmqpWorker(AmqpSettings settings, std::shared_ptr<AmqpWorkerControl> control)
        : m_settings(std::move(settings)), m_control(std::move(control))
    {
    }
    ~AmqpWorker() override { teardown(); }

    // Jobs come as posted calls.
    bool event(QEvent *event) override { return runCall(event) || QObject::event(event); }

    int openChannel()
    {
        if (!m_conn)
            connectWithAttempts();
        if (!m_channelOpen) {
            ++m_channel;
            amqp_channel_open(m_conn, m_channel);
            check(amqp_get_rpc_reply(m_conn), "opening a channel");
            m_channelOpen = true;
            m_channelHash = g_nextHash++;
        }
        return m_channelHash;
    }

    void declareExchange(const QString &name)
    {
        requireChannel();
        const QByteArray n = name.toUtf8();
        amqp_exchange_declare(m_conn, m_channel, bytesOf(n), amqp_cstring_bytes("direct"), /*passive*/ 0, /*durable*/ 1,
                              /*auto_delete*/ 1, /*internal*/ 0, amqp_empty_table);
        check(amqp_get_rpc_reply(m_conn), "declaring the exchange");
    }

    QString bindAndConsume(const QString &exchange, const QString &routingKey)
    {
        requireChannel();
        amqp_queue_declare_ok_t *declared = amqp_queue_declare(m_conn, m_channel, amqp_empty_bytes, /*passive*/ 0,
                                                                /*durable*/ 0, /*exclusive*/ 1, /*auto_delete*/ 0, amqp_empty_table);
        check(amqp_get_rpc_reply(m_conn), "declaring the queue");
        const QByteArray queue(static_cast<const char *>(declared->queue.bytes), qsizetype(declared->queue.len));
        const QByteArray ex = exchange.toUtf8();
        const QByteArray key = routingKey.toUtf8();
        amqp_queue_bind(m_conn, m_channel, bytesOf(queue), bytesOf(ex), bytesOf(key), amqp_empty_table);
        check(amqp_get_rpc_reply(m_conn), "binding the queue");
        amqp_basic_consume(m_conn, m_channel, bytesOf(queue), amqp_empty_bytes, /*no_local*/ 0, /*no_ack*/ 1,
                           /*exclusive*/ 0, amqp_empty_table);
        check(amqp_get_rpc_reply(m_conn), "starting the consumer");
        startPolling();
        return QString::fromUtf8(queue);
    }

    void closeChannel()
    {
        stopPolling();
        if (m_conn && m_channelOpen) {
            m_channelOpen = false;
            const amqp_rpc_reply_t r = amqp_channel_close(m_conn, m_channel, AMQP_REPLY_SUCCESS);
            if (r.reply_type != AMQP_RESPONSE_NORMAL)
                teardown();
        }
    }

    void close()
    {
        stopPolling();
        if (m_conn) {
            if (m_channelOpen)
                amqp_channel_close(m_conn, m_channel, AMQP_REPLY_SUCCESS);
            amqp_connection_close(m_conn, AMQP_REPLY_SUCCESS);
        }
        teardown();
    }

Q_SIGNALS:
    void clientError(const QString &message, int kind, int code);
    void delivered(const QByteArray &body);
    void consumerEnded(const QString &reason);
    void consumerFailed(const QString &message, int kind, int code);

private:
    void connectWithAttempts()
    {
        QString lastError;
        for (int attempt = 1; attempt <= std::max(1, m_settings.maxConnectionAttempts); ++attempt) {
            if (m_control->isRetired())
                throw retiredError();
            try {
                connectOnce();
                return;
            } catch (const AmqpError &e) {
                lastError = e.message();
                teardown();
            }
            if (attempt < m_settings.maxConnectionAttempts && m_control->sleepUnlessRetired(m_settings.reconnectWait))
                throw retiredError();
        }
        throw AmqpError(AmqpError::Kind::ConnectionFailed,
                        QStringLiteral("could not connect to %1:%2 after %3 attempts: %4")
                            .arg(m_settings.host)
                            .arg(m_settings.port)
                            .arg(m_settings.maxConnectionAttempts)
                            .arg(lastError));
    }

    void connectOnce()
    {
        m_conn = amqp_new_connection();
        amqp_socket_t *socket = amqp_tcp_socket_new(m_conn);
        if (!socket)
            throw AmqpError(AmqpError::Kind::Connection, QStringLiteral("cannot create a socket"));
        struct timeval timeout {10, 0};
        const QByteArray host = m_settings.host.toUtf8();
        const int status = amqp_socket_open_noblock(socket, host.constData(), m_settings.port, &timeout);
        if (status != AMQP_STATUS_OK)
            throw AmqpError(AmqpError::Kind::Connection, QString::fromUtf8(amqp_error_string2(status)));
        amqp_set_rpc_timeout(m_conn, &timeout);
        m_control->setSocket(amqp_get_sockfd(m_conn));

        // The capabilities ask the broker to tell us when it cancels our
        // consumer, blocks the connection or refuses the login, instead of
        // leaving us deaf or dropping the socket without a word.
        amqp_table_entry_t capabilities[3];
        const char *capabilityNames[3] = {"consumer_cancel_notify", "connection.blocked", "authentication_failure_close"};
        for (int i = 0; i < 3; ++i) {
            capabilities[i].key = amqp_cstring_bytes(capabilityNames[i]);
            capabilities[i].value.kind = AMQP_FIELD_KIND_BOOLEAN;
            capabilities[i].value.value.boolean = 1;
        }
        amqp_table_entry_t entries[2];
        entries[0].key = amqp_cstring_bytes("connection_name");
        const QByteArray name = m_settings.connectionName.toUtf8();
        entries[0].value.kind = AMQP_FIELD_KIND_UTF8;
        entries[0].value.value.bytes = bytesOf(name);
        entries[1].key = amqp_cstring_bytes("capabilities");
        entries[1].value.kind = AMQP_FIELD_KIND_TABLE;
        entries[1].value.value.table = amqp_table_t{3, capabilities};
        amqp_table_t properties{2, entries};
        const QByteArray vhost = m_settings.virtualHost.toUtf8();
        const QByteArray user = m_settings.user.toUtf8();
        const QByteArray password = m_settings.password.toUtf8();
        const amqp_rpc_reply_t login = amqp_login_with_properties(
            m_conn, vhost.constData(), m_settings.maxChannels, m_settings.maxFrameSize, m_settings.heartbeatSeconds,
            &properties, AMQP_SASL_METHOD_PLAIN, user.constData(), password.constData());
        check(login, "logging in");
        m_channelOpen = false;
        // rabbitmq-c gives up after two silent heartbeat periods; we keep the
        // heartbeats ourselves and give up after the configured number.
        m_heartbeat = std::chrono::seconds(amqp_get_heartbeat(m_conn));
        if (m_heartbeat.count() > 0)
            amqp_tune_connection(m_conn, amqp_get_channel_max(m_conn), amqp_get_frame_max(m_conn), 0);
        m_lastReceived = m_lastSent = std::chrono::steady_clock::now();
    }

    static AmqpError retiredError() { return AmqpError(AmqpError::Kind::Other, QStringLiteral("client retired")); }

    void requireChannel()
    {
        if (!m_conn || !m_channelOpen)
            throw AmqpError(AmqpError::Kind::Channel, QStringLiteral("no open channel"));
    }

    // Turns a failed reply into the matching error; the connection is
    // dropped when the broker closed it.
    void check(const amqp_rpc_reply_t &reply, const char *doing)
    {
        switch (reply.reply_type) {
        case AMQP_RESPONSE_NORMAL:
            return;
        case AMQP_RESPONSE_NONE:
            throw AmqpError(AmqpError::Kind::Fatal, QStringLiteral("no reply while %1").arg(QLatin1String(doing)));
        case AMQP_RESPONSE_LIBRARY_EXCEPTION: {
            const QString text = QString::fromUtf8(amqp_error_string2(reply.library_error));
            const bool heartbeat = reply.library_error == AMQP_STATUS_HEARTBEAT_TIMEOUT;
            teardown();
            throw AmqpError(heartbeat ? AmqpError::Kind::Heartbeat : AmqpError::Kind::Connection,
                            QStringLiteral("%1 while %2").arg(text, QLatin1String(doing)));
        }
        case AMQP_RESPONSE_SERVER_EXCEPTION:
            if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
                auto *m = static_cast<amqp_channel_close_t *>(reply.reply.decoded);
                amqp_channel_close_ok_t ok{};
                amqp_send_method(m_conn, m_channel, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
                m_channelOpen = false;
                throw AmqpError(AmqpError::Kind::Channel, textOf(m->reply_text), m->reply_code);
            }
            if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
                auto *m = static_cast<amqp_connection_close_t *>(reply.reply.decoded);
                const QString text = textOf(m->reply_text);
                const int code = m->reply_code;
                amqp_connection_close_ok_t ok{};
                amqp_send_method(m_conn, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
                teardown();
                throw AmqpError(AmqpError::Kind::Connection, text, code);
            }
            throw AmqpError(AmqpError::Kind::Fatal, QStringLiteral("unexpected reply while %1").arg(QLatin1String(doing)));
        }
    }

    void startPolling()
    {
        if (!m_poll) {
            m_poll = new QTimer(this);
            m_poll->setInterval(0);
            connect(m_poll, &QTimer::timeout, this, &AmqpWorker::poll);
        }
        m_poll->start();
    }

    void stopPolling()
    {
        if (m_poll)
            m_poll->stop();
    }

    // One short wait for a delivery; also keeps heartbeats flowing. Short so
    // that close requests queued on this thread are served promptly.
    void poll()
    {
        if (!m_conn) {
            stopPolling();
            return;
        }
        amqp_maybe_release_buffers(m_conn);
        if (!serviceHeartbeats())
            return;
        if (!amqp_data_in_buffer(m_conn) && !amqp_frames_enqueued(m_conn)) {
            // Waiting here rather than inside rabbitmq-c tells us when the
            // broker last sent anything, heartbeats included.
            pollfd p{amqp_get_sockfd(m_conn), POLLIN, 0};
            const int ready = ::poll(&p, 1, 50);
            if (ready == 0 || (ready < 0 && errno == EINTR))
                return;
        }
        m_lastReceived = std::chrono::steady_clock::now();
        amqp_envelope_t envelope;
        struct timeval immediately {0, 0};
        const amqp_rpc_reply_t r = amqp_consume_message(m_conn, &envelope, &immediately, 0);
        if (r.reply_type == AMQP_RESPONSE_NORMAL) {
            const QByteArray body(static_cast<const char *>(envelope.message.body.bytes), qsizetype(envelope.message.body.len));
            amqp_destroy_envelope(&envelope);
            Q_EMIT delivered(body);
            return;
        }
        if (r.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && r.library_error == AMQP_STATUS_TIMEOUT)
            return;
        if (r.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && r.library_error == AMQP_STATUS_UNEXPECTED_STATE) {
            handleOtherFrame();
            return;
        }
        const QString text = r.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION ? QString::fromUtf8(amqp_error_string2(r.library_error))
                                                                             : QStringLiteral("unexpected reply");
        teardown();
        Q_EMIT clientError(text, int(AmqpError::Kind::Connection), 0);
    }

    // Sends our heartbeat when one is due and fails the consumer once the
    // broker has been silent for the configured number of periods. Returns
    // whether the connection is still usable.
    bool serviceHeartbeats()
    {
        if (m_heartbeat.count() <= 0)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastReceived >= m_heartbeat * std::max(1, m_settings.missedHeartbeats)) {
            teardown();
            const QString text = QStringLiteral("missed %1 heartbeats from the broker").arg(m_settings.missedHeartbeats);
            Q_EMIT clientError(text, int(AmqpError::Kind::Heartbeat), 0);
            Q_EMIT consumerFailed(text, int(AmqpError::Kind::Heartbeat), 0);
            return false;
        }
        if (now - m_lastSent >= m_heartbeat) {
            amqp_frame_t beat{};
            beat.frame_type = AMQP_FRAME_HEARTBEAT;
            beat.channel = 0;
            if (amqp_send_frame(m_conn, &beat) != AMQP_STATUS_OK) {
                teardown();
                Q_EMIT clientError(QStringLiteral("cannot send a heartbeat"), int(AmqpError::Kind::Connection), 0);
                return false;
            }
            m_lastSent = now;
        }
        return true;
    }

    void handleOtherFrame()
    {
        amqp_frame_t frame;
        struct timeval timeout {1, 0};
        if (amqp_simple_wait_frame_noblock(m_conn, &frame, &timeout) != AMQP_STATUS_OK)
            return;
        if (frame.frame_type != AMQP_FRAME_METHOD)
            return;
        switch (frame.payload.method.id) {
        case AMQP_CHANNEL_CLOSE_METHOD: {
            auto *m = static_cast<amqp_channel_close_t *>(frame.payload.method.decoded);
            const QString text = textOf(m->reply_text);
            const int code = m->reply_code;
            amqp_channel_close_ok_t ok{};
            amqp_send_method(m_conn, frame.channel, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
            m_channelOpen = false;
            stopPolling();
            Q_EMIT clientError(text, int(AmqpError::Kind::Channel), code);
            return;
        }
        case AMQP_CONNECTION_CLOSE_METHOD: {
            auto *m = static_cast<amqp_connection_close_t *>(frame.payload.method.decoded);
            const QString text = textOf(m->reply_text);
            const int code = m->reply_code;
            amqp_connection_close_ok_t ok{};
            amqp_send_method(m_conn, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
            teardown();
            Q_EMIT clientError(text, int(AmqpError::Kind::Connection), code);
            return;
        }
        case AMQP_BASIC_CANCEL_METHOD:
            stopPolling();
            Q_EMIT consumerEnded(QStringLiteral("cancelled by the broker"));
            return;
        case AMQP_CONNECTION_BLOCKED_METHOD:
        case AMQP_CONNECTION_UNBLOCKED_METHOD:
            // Only publishers are held back; a consumer goes on receiving.
            return;
        default:
            return;
        }
    }

    void teardown()
    {
        stopPolling();
        if (m_conn) {
            m_control->setSocket(-1);
            amqp_destroy_connection(m_conn);
            m_conn = nullptr;
        }
        m_channelOpen = false;
    }

    AmqpSettings m_settings;
    std::shared_ptr<AmqpWorkerControl> m_control;
    std::chrono::seconds m_heartbeat{0};
    std::chrono::steady_clock::time_point m_lastReceived;
    std::chrono::steady_clock::time_point m_lastSent;
    amqp_connection_state_t m_conn = nullptr;
    amqp_channel_t m_channel = 0;
    bool m_channelOpen = false;
    int m_channelHash = 0;
    QTimer *m_poll = nullptr;
};

namespace {

// One awaited operation. It is resumed exactly once, on the UI thread: by the
// relay when its job has run, or, when the worker thread has ended without
// running it, by the exit path (a frame nobody resumes is leaked with all
// it holds).
struct PendingJob {
    std::coroutine_handle<> handle;
    QPointer<QThread> thread;
    bool resumed = false;
};

// Awaited operations not yet resumed (UI thread only).
std::vector<std::shared_ptr<PendingJob>> &pendingJobs()
{
    static std::vector<std::shared_ptr<PendingJob>> list;
    return list;
}

void resumePending(const std::shared_ptr<PendingJob> &pending)
{
    if (pending->resumed)
        return;
    pending->resumed = true;
    std::erase(pendingJobs(), pending);
    pending->handle.resume();
}

bool workerEnded(const QPointer<QThread> &thread)
{
    return !thread || thread->isFinished();
}

// Resumes every operation whose worker has ended; each then fails with
// "client retired" unless its job ran. Resuming may start further operations
// on ended workers, hence the loop.
void resumeAbandonedJobs()
{
    for (;;) {
        auto &list = pendingJobs();
        const auto it = std::find_if(list.begin(), list.end(), [](const auto &p) { return workerEnded(p->thread); });
        if (it == list.end())
            return;
        const std::shared_ptr<PendingJob> pending = *it;
        resumePending(pending);
    }
}

// Runs a job on the worker thread and resumes the awaiting coroutine on the
// UI thread through the relay, which outlives the worker thread.
struct WorkerAwaiter {
    QObject *worker;
    QPointer<QThread> thread;
    QObject *relay;
    std::function<void()> job;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h)
    {
        // A worker that has ended runs nothing more: the operation fails at once.
        if (workerEnded(thread))
            return false;
        auto pending = std::make_shared<PendingJob>(PendingJob{h, thread});
        pendingJobs().push_back(pending);
        postCall(worker, [job = job, pending, relay = relay]() {
            job();
            postCall(relay, [pending]() { resumePending(pending); });
        });
        return true;
    }
    void await_resume() const noexcept {}
};

// Clients are made and destroyed on the UI thread only.
int g_liveClients = 0;

} // namespace

AmqpClient::AmqpClient(AmqpSettings settings)
    : m_settings(std::move(settings)), m_hash(g_nextHash++), m_control(std::make_shared<AmqpWorkerControl>())
{
    m_thread = new QThread;
    m_relay = new CallReceiver;
    m_worker = new AmqpWorker(m_settings, m_control);
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_relay, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(m_worker, &AmqpWorker::clientError, this, &AmqpClient::clientError, Qt::QueuedConnection);
    connect(m_worker, &AmqpWorker::delivered, this, &AmqpClient::delivered, Qt::QueuedConnection);
    connect(m_worker, &AmqpWorker::consumerEnded, this, &AmqpClient::consumerEnded, Qt::QueuedConnection);
    connect(m_worker, &AmqpWorker::consumerFailed, this, &AmqpClient::consumerFailed, Qt::QueuedConnection);
    m_thread->setObjectName(QStringLiteral("amqp"));
    m_thread->start();
    pruneRunningWorkers();
    runningWorkerList().push_back({m_thread, m_control});
    ++g_liveClients;
}

AmqpClient::~AmqpClient()
{
    // No waiting here: the worker may be inside a connection attempt to a
    // peer that never answers. It closes, ends its thread, and the thread's
    // end deletes the worker, the relay and the thread.
    --g_liveClients;
    m_control->retire(false);
    // Ended at exit already, and its worker with it.
    if (workerEnded(m_thread))
        return;
    QThread *thread = m_thread;
    postCall(m_worker, [w = m_worker, thread]() {
        w->close();
        thread->quit();
    });
}

bool AmqpClient::finishAll(Millis bound)
{
    pruneRunningWorkers();
    const QDeadlineTimer deadline(bound);
    // A client still held by a suspended operation has not asked its worker
    // to end yet: every worker ends here, and its connection with it.
    for (const RunningWorker &w : runningWorkerList()) {
        w.control->retire(true);
        if (w.thread)
            w.thread->quit();
    }
    bool allEnded = true;
    for (const RunningWorker &w : runningWorkerList()) {
        if (w.thread && !w.thread->wait(deadline))
            allEnded = false;
    }
    pruneRunningWorkers();
    resumeAbandonedJobs();
    return allEnded;
}

int AmqpClient::liveClients()
{
    return g_liveClients;
}

int AmqpClient::runningWorkers()
{
    pruneRunningWorkers();
    return int(runningWorkerList().size());
}

template<class R>
QCoro::Task<R> AmqpClient::run(std::function<R(AmqpWorker &)> job)
{
    auto result = std::make_shared<std::optional<R>>();
    auto error = std::make_shared<std::exception_ptr>();
    AmqpWorker *worker = m_worker;
    auto control = m_control;
    // A named awaiter: GCC 12 destroys some temporaries of a co_await
    // expression twice.
    WorkerAwaiter awaiter{worker, m_thread, m_relay, [worker, control, job, result, error]() {
                              try {
                                  if (control->isRetired())
                                      throw AmqpError(AmqpError::Kind::Other, QStringLiteral("client retired"));
                                  result->emplace(job(*worker));
                              } catch (...) {
                                  *error = std::current_exception();
                              }
                          }};
    co_await awaiter;
    if (*error)
        std::rethrow_exception(*error);
    // Not run: its worker ended first.
    if (!*result)
        throw AmqpError(AmqpError::Kind::Other, QStringLiteral("client retired"));
    co_return std::move(**result);
}

// Every job is a named std::function and every task a named local: GCC 12
// destroys the temporaries of a co_await expression twice (a lambda holding
// QStrings freed twice corrupts the heap).
QCoro::Task<int> AmqpClient::channel()
{
    std::function<int(AmqpWorker &)> job = [](AmqpWorker &w) { return w.openChannel(); };
    auto task = run<int>(std::move(job));
    co_return co_await task;
}

QCoro::Task<void> AmqpClient::declareExchange(QString name)
{
    std::function<bool(AmqpWorker &)> job = [name](AmqpWorker &w) {
        w.declareExchange(name);
        return true;
    };
    auto task = run<bool>(std::move(job));
    co_await task;
}

QCoro::Task<QString> AmqpClient::bindPrivateQueueAndConsume(QString exchange, QString routingKey)
{
    std::function<QString(AmqpWorker &)> job = [exchange, routingKey](AmqpWorker &w) { return w.bindAndConsume(exchange, routingKey); };
    auto task = run<QString>(std::move(job));
    co_return co_await task;
}

QCoro::Task<void> AmqpClient::closeChannel()
{
    std::function<bool(AmqpWorker &)> job = [](AmqpWorker &w) {
        w.closeChannel();
        return true;
    };
    auto task = run<bool>(std::move(job));
    co_await task;
}

QCoro::Task<void> AmqpClient::close()
{
    std::function<bool(AmqpWorker &)> job = [](AmqpWorker &w) {
        w.close();
        return true;
    };
    auto task = run<bool>(std::move(job));
    co_await task;
}

} // namespace gs

#include "amqp_client.moc"
