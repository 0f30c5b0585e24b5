/*
 * Holds one AMQP connection on the worker's thread, from the first connect to teardown. Opening a
 * channel connects on demand, and declaring an exchange or starting a consumer needs that channel
 * open. Starting the consumer also starts a zero-interval timer, which reads deliveries and keeps
 * the heartbeats going. A job that fails throws AmqpError, while trouble met by the timer goes out
 * as signals. A lost connection ends in teardown, after which the next channel opening connects
 * anew.
 */
#include "amqp_worker.h"

#include "input_limits.h"
#include "services/amqp_tls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <amqp_tcp_socket.h>
#include <poll.h>

namespace gs {

namespace {

// Atomic because workers on different threads draw from this one counter.
std::atomic<int> g_nextHash{1000};

// A view, not a copy: the byte array must outlive every use of the result. The cast is there
// because the C struct has only a non-const pointer.
amqp_bytes_t bytesOf(const QByteArray &b)
{
    return amqp_bytes_t{size_t(b.size()), const_cast<char *>(b.constData())};
}

// Makes a copy of its own, so the text outlives the library memory that `b` points into.
QString textOf(amqp_bytes_t b)
{
    return QString::fromUtf8(static_cast<const char *>(b.bytes), qsizetype(b.len));
}

} // namespace

// Returns the value before the increment: 1000 for the first call, 1001 for the next.
int nextAmqpHash()
{
    return g_nextHash++;
}

// Made on the first call, which C++ guards against concurrent initialisation. The reference lets
// callers both add and read.
std::atomic<long long> &amqpConnectionsOpened()
{
    static std::atomic<long long> opened{0};
    return opened;
}

AmqpError AmqpWorker::retiredError()
{
    return AmqpError(AmqpError::Kind::Other, QStringLiteral("client retired"));
}

// With a channel already open this sends nothing and returns the same hash. After a channel error
// only the channel is opened again, while after a teardown the connection is made first.
int AmqpWorker::openChannel()
{
    if (!m_conn)
        connectWithAttempts();
    if (!m_channelOpen) {
        // Raised before the attempt, so the next try after a refused open uses another number.
        ++m_channel;
        amqp_channel_open(m_conn, m_channel);
        // Throws before the flag below is set, so a failed open leaves the channel counted as
        // closed.
        check(amqp_get_rpc_reply(m_conn), "opening a channel");
        m_channelOpen = true;
        m_channelHash = nextAmqpHash();
    }
    return m_channelHash;
}

// Creates the exchange if it is missing. If one of that name exists with other attributes, the
// broker closes the channel and check() throws a Channel error. Being auto-delete, the exchange
// goes when its last queue is unbound.
void AmqpWorker::declareExchange(const QString &name)
{
    requireChannel();
    const QByteArray n = name.toUtf8();
    amqp_exchange_declare(m_conn, m_channel, bytesOf(n), amqp_cstring_bytes("direct"), /*passive*/ 0, /*durable*/ 1,
                          /*auto_delete*/ 1, /*internal*/ 0, amqp_empty_table);
    check(amqp_get_rpc_reply(m_conn), "declaring the exchange");
}

// Needs openChannel() first. The empty queue name makes the broker choose one, which is returned.
// The queue is exclusive, so it vanishes with this connection and has to be declared and bound
// again after a reconnect.
QString AmqpWorker::bindAndConsume(const QString &exchange, const QString &routingKey)
{
    requireChannel();
    amqp_queue_declare_ok_t *declared = amqp_queue_declare(m_conn, m_channel, amqp_empty_bytes, /*passive*/ 0,
                                                            /*durable*/ 0, /*exclusive*/ 1, /*auto_delete*/ 0, amqp_empty_table);
    // The library returns null for a failed declaration, so this must throw before `declared` is
    // read.
    check(amqp_get_rpc_reply(m_conn), "declaring the queue");
    // Copied because the answer lives in memory owned by the connection, while the name is still
    // needed for the calls below and the return value.
    const QByteArray queue(static_cast<const char *>(declared->queue.bytes), qsizetype(declared->queue.len));
    const QByteArray ex = exchange.toUtf8();
    const QByteArray key = routingKey.toUtf8();
    amqp_queue_bind(m_conn, m_channel, bytesOf(queue), bytesOf(ex), bytesOf(key), amqp_empty_table);
    check(amqp_get_rpc_reply(m_conn), "binding the queue");
    // With no_ack the broker treats a message as done once it is sent, which is why no
    // acknowledgement is sent for a delivery. A message lost with the connection is not sent
    // again.
    amqp_basic_consume(m_conn, m_channel, bytesOf(queue), amqp_empty_bytes, /*no_local*/ 0, /*no_ack*/ 1,
                       /*exclusive*/ 0, amqp_empty_table);
    check(amqp_get_rpc_reply(m_conn), "starting the consumer");
    startPolling();
    return QString::fromUtf8(queue);
}

// Keeps the connection for a later openChannel(). If the broker does not confirm the close, the
// state of the link is unknown and the whole connection is dropped instead. Reports nothing to the
// caller either way.
void AmqpWorker::closeChannel()
{
    stopPolling();
    if (m_conn && m_channelOpen) {
        m_channelOpen = false;
        const amqp_rpc_reply_t r = amqp_channel_close(m_conn, m_channel, AMQP_REPLY_SUCCESS);
        if (r.reply_type != AMQP_RESPONSE_NORMAL)
            teardown();
    }
}

// The replies to both closes are ignored, since teardown() frees everything whatever the broker
// answers.
void AmqpWorker::close()
{
    stopPolling();
    if (m_conn) {
        if (m_channelOpen)
            amqp_channel_close(m_conn, m_channel, AMQP_REPLY_SUCCESS);
        amqp_connection_close(m_conn, AMQP_REPLY_SUCCESS);
    }
    teardown();
}

// Makes at least one attempt, even if the setting is zero or negative. With a setting of 3 it
// waits after the first and second failures and throws straight after the third. Retirement ends
// the loop before an attempt or during a wait.
void AmqpWorker::connectWithAttempts()
{
    QString lastError;
    AmqpError::Kind lastKind = AmqpError::Kind::Connection;
    for (int attempt = 1; attempt <= std::max(1, m_settings.maxConnectionAttempts); ++attempt) {
        if (m_control->isRetired())
            throw retiredError();
        try {
            connectOnce();
            return;
        } catch (const AmqpError &e) {
            // connectOnce() may fail with the connection half made. It has to be released here, as
            // the next attempt overwrites `m_conn`.
            lastError = e.message();
            lastKind = e.kind();
            teardown();
        }
        // Waits on the control's condition variable, so retirement cuts the wait short instead of
        // holding up the thread.
        if (attempt < m_settings.maxConnectionAttempts && m_control->sleepUnlessRetired(jittered(m_settings.reconnectWait, m_settings.jitter)))
            throw retiredError();
    }
    // A refused certificate keeps its kind: it is said in a line of its own.
    throw AmqpError(lastKind == AmqpError::Kind::Tls ? AmqpError::Kind::Tls : AmqpError::Kind::ConnectionFailed,
                    QStringLiteral("could not connect to %1:%2 after %3 attempts: %4")
                        .arg(m_settings.host)
                        .arg(m_settings.port)
                        .arg(m_settings.maxConnectionAttempts)
                        .arg(lastError));
}

// One attempt: socket, optional TLS, login, then heartbeat set-up. It doesn't clean up when it
// throws; connectWithAttempts() does that.
void AmqpWorker::connectOnce()
{
    m_conn = amqp_new_connection();
    amqp_socket_t *socket = nullptr;
    if (m_settings.tls) {
        m_tls = std::make_unique<AmqpTlsSocket>(m_conn, m_settings.host, m_settings.caFile);
        socket = m_tls->socket();
    } else {
        socket = amqp_tcp_socket_new(m_conn);
    }
    if (!socket)
        throw AmqpError(AmqpError::Kind::Connection, QStringLiteral("cannot create a socket"));
    // Ten seconds, used to open the socket here and again below as the limit for each later RPC
    // reply.
    struct timeval timeout {10, 0};
    const QByteArray host = m_settings.host.toUtf8();
    const int status = amqp_socket_open_noblock(socket, host.constData(), m_settings.port, &timeout);
    // These statuses mean that TLS itself failed. Other failures, such as a refused port, get the
    // plain connection error below even when TLS is on.
    const bool tlsRefused = status == AMQP_STATUS_SSL_ERROR || status == AMQP_STATUS_SSL_HOSTNAME_VERIFY_FAILED
                            || status == AMQP_STATUS_SSL_PEER_VERIFY_FAILED || status == AMQP_STATUS_SSL_CONNECTION_FAILED;
    if (m_tls && tlsRefused) {
        // Never followed by a clear attempt: the caller tries TLS again.
        throw AmqpError(AmqpError::Kind::Tls,
                        QStringLiteral("Broker TLS: %1 for %2:%3").arg(m_tls->failureReason(status), m_settings.host).arg(m_settings.port));
    }
    if (status != AMQP_STATUS_OK)
        throw AmqpError(AmqpError::Kind::Connection, QString::fromUtf8(amqp_error_string2(status)));
    amqp_set_rpc_timeout(m_conn, &timeout);
    // From here on retire() can shut the socket down. If the interruption came earlier,
    // setSocket() shuts it down at once, so the login below fails instead of waiting for a silent
    // peer.
    m_control->setSocket(amqp_get_sockfd(m_conn));
    // Relaxed order is enough, as the count guards no other data. It is raised before the login,
    // so a connection whose login fails is counted too.
    amqpConnectionsOpened().fetch_add(1, std::memory_order_relaxed);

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
    // Only points into `name`. The name and both entry arrays must stay in scope until the login
    // call returns.
    entries[0].value.value.bytes = bytesOf(name);
    entries[1].key = amqp_cstring_bytes("capabilities");
    entries[1].value.kind = AMQP_FIELD_KIND_TABLE;
    entries[1].value.value.table = amqp_table_t{3, capabilities};
    amqp_table_t properties{2, entries};
    const QByteArray vhost = m_settings.virtualHost.toUtf8();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    // The channel, frame and heartbeat values are proposals to be settled with the broker. The
    // code below therefore reads the agreed values back from the connection and not from the
    // settings.
    const amqp_rpc_reply_t login = amqp_login_with_properties(
        m_conn, vhost.constData(), m_settings.maxChannels, m_settings.maxFrameSize, m_settings.heartbeatSeconds,
        &properties, AMQP_SASL_METHOD_PLAIN, user.constData(), password.constData());
    check(login, "logging in");
    m_channelOpen = false;
    // rabbitmq-c gives up after two silent heartbeat periods; we keep the
    // heartbeats ourselves and give up after the configured number.
    m_heartbeat = std::chrono::seconds(amqp_get_heartbeat(m_conn));
    // Zero turns off the library's own heartbeat timing and leaves it to serviceHeartbeats(). The
    // agreed channel and frame limits are passed back unchanged. An agreed period of zero means no
    // heartbeats, and there is nothing to turn off.
    if (m_heartbeat.count() > 0)
        amqp_tune_connection(m_conn, amqp_get_channel_max(m_conn), amqp_get_frame_max(m_conn), 0);
    // Both clocks start afresh, or times left from an earlier connection would count as silence on
    // this one.
    m_lastReceived = m_lastSent = std::chrono::steady_clock::now();
}

void AmqpWorker::requireChannel()
{
    if (!m_conn || !m_channelOpen)
        throw AmqpError(AmqpError::Kind::Channel, QStringLiteral("no open channel"));
}

// A library failure or a closed connection tears everything down, so the next openChannel()
// reconnects. A closed channel leaves the connection in place. Callers must not use `m_conn` after
// a throw without testing it again.
void AmqpWorker::check(const amqp_rpc_reply_t &reply, const char *doing)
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
            // The protocol wants the close confirmed. Only the channel is lost, and openChannel()
            // can open another on the same connection.
            amqp_send_method(m_conn, m_channel, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
            m_channelOpen = false;
            throw AmqpError(AmqpError::Kind::Channel, textOf(m->reply_text), m->reply_code);
        }
        if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
            auto *m = static_cast<amqp_connection_close_t *>(reply.reply.decoded);
            // Text and code are copied out first, because teardown() frees the memory `m` points
            // into.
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

// The timer is made once and then reused. At interval 0 it fires on each pass of the event loop,
// so posted jobs get their turn between two polls.
void AmqpWorker::startPolling()
{
    if (!m_poll) {
        m_poll = new QTimer(this);
        m_poll->setInterval(0);
        connect(m_poll, &QTimer::timeout, this, &AmqpWorker::poll);
    }
    m_poll->start();
}

void AmqpWorker::stopPolling()
{
    if (m_poll)
        m_poll->stop();
}

// One round: free old buffers, see to the heartbeats, wait briefly for data, then take at most one
// message. It returns to the event loop after each round.
void AmqpWorker::poll()
{
    if (!m_conn) {
        stopPolling();
        return;
    }
    // Lets the library reuse the memory of earlier frames, which would otherwise pile up. Nothing
    // that points into it may be kept from one round to the next.
    amqp_maybe_release_buffers(m_conn);
    if (!serviceHeartbeats())
        return;
    // Bytes the library has already read no longer show on the socket. Without this test a message
    // waiting in its buffers would sit through the wait below.
    if (!amqp_data_in_buffer(m_conn) && !amqp_frames_enqueued(m_conn)) {
        // Waiting here rather than inside rabbitmq-c tells us when the
        // broker last sent anything, heartbeats included.
        pollfd p{amqp_get_sockfd(m_conn), POLLIN, 0};
        // Waits 50 ms at most. A time-out or a signal ends the round, while any other error is
        // left to the consume call below.
        const int ready = ::poll(&p, 1, 50);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return;
    }
    m_lastReceived = std::chrono::steady_clock::now();
    amqp_envelope_t envelope;
    struct timeval immediately {0, 0};
    const amqp_rpc_reply_t r = amqp_consume_message(m_conn, &envelope, &immediately, 0);
    if (r.reply_type == AMQP_RESPONSE_NORMAL) {
        // An oversized body never crosses to the UI thread: only its size does.
        const std::size_t length = envelope.message.body.len;
        if (length > std::size_t(kMaxBrokerBodyBytes)) {
            amqp_destroy_envelope(&envelope);
            amqp_maybe_release_buffers(m_conn);
            Q_EMIT refused(qint64(length));
            return;
        }
        // Copied before the envelope that owns the bytes is destroyed.
        const QByteArray body(static_cast<const char *>(envelope.message.body.bytes), qsizetype(length));
        amqp_destroy_envelope(&envelope);
        Q_EMIT delivered(body);
        return;
    }
    // Ordinary: what arrived was a heartbeat, say, and not a delivery.
    if (r.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && r.library_error == AMQP_STATUS_TIMEOUT)
        return;
    // The next frame is no delivery. The library keeps it queued, so handleOtherFrame() can fetch
    // it.
    if (r.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && r.library_error == AMQP_STATUS_UNEXPECTED_STATE) {
        handleOtherFrame();
        return;
    }
    const QString text = r.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION ? QString::fromUtf8(amqp_error_string2(r.library_error))
                                                                         : QStringLiteral("unexpected reply");
    teardown();
    Q_EMIT clientError(text, int(AmqpError::Kind::Connection), 0);
}

// With an agreed period of 10 s and 3 allowed misses, 30 s of silence ends the connection, and a
// beat of ours goes out once 10 s have passed since the last. Silence emits both clientError and
// consumerFailed, a failed send only clientError. After false the connection is gone and the
// caller must stop.
bool AmqpWorker::serviceHeartbeats()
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
        // The protocol carries heartbeats on channel 0.
        beat.channel = 0;
        if (amqp_send_frame(m_conn, &beat) != AMQP_STATUS_OK) {
            teardown();
            Q_EMIT clientError(QStringLiteral("cannot send a heartbeat"), int(AmqpError::Kind::Connection), 0);
            return false;
        }
        // Other frames we send don't move this time, so beats keep their own rhythm.
        m_lastSent = now;
    }
    return true;
}

// Handles what the broker sends unasked. A closed channel or a cancelled consumer stops the
// polling but keeps the connection; a closed connection is torn down. Frames other than methods
// are dropped.
void AmqpWorker::handleOtherFrame()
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
        // Copied before teardown() frees the frame's memory.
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

// May be called repeatedly and with no connection, as the destructor and the error paths do. The
// socket is withdrawn from the control before it is closed, and the null pointer makes
// openChannel() connect again.
void AmqpWorker::teardown()
{
    stopPolling();
    if (m_conn) {
        m_control->setSocket(-1);
        amqp_destroy_connection(m_conn);
        m_conn = nullptr;
    }
    // After its connection, which used it to the end.
    m_tls.reset();
    m_channelOpen = false;
}

} // namespace gs
