#pragma once

// The broker connection's own thread: every rabbitmq-c call of a client is
// made here, by its worker. The client (amqp_client.h) hands it jobs and
// hears its signals; nothing else includes this header.

#include "amqp_client.h"
#include "amqp_tls.h"
#include "thread_handover.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <amqp.h>
#include <sys/socket.h>

namespace gs {

// Numbers that tell connections and channels apart in the log.
int nextAmqpHash();
// Counted by every worker whose connection the broker accepted.
std::atomic<long long> &amqpConnectionsOpened();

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

    int openChannel();
    void declareExchange(const QString &name);
    QString bindAndConsume(const QString &exchange, const QString &routingKey);
    void closeChannel();
    void close();

Q_SIGNALS:
    void clientError(const QString &message, int kind, int code);
    void delivered(const QByteArray &body);
    void refused(qint64 bytes);
    void consumerEnded(const QString &reason);
    void consumerFailed(const QString &message, int kind, int code);

private:
    void connectWithAttempts();
    void connectOnce();
    static AmqpError retiredError();
    void requireChannel();

    // Turns a failed reply into the matching error; the connection is
    // dropped when the broker closed it.
    void check(const amqp_rpc_reply_t &reply, const char *doing);
    void startPolling();
    void stopPolling();

    // One short wait for a delivery; also keeps heartbeats flowing. Short so
    // that close requests queued on this thread are served promptly.
    void poll();

    // Sends our heartbeat when one is due and fails the consumer once the
    // broker has been silent for the configured number of periods. Returns
    // whether the connection is still usable.
    bool serviceHeartbeats();
    void handleOtherFrame();
    void teardown();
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
    std::unique_ptr<AmqpTlsSocket> m_tls;
};

} // namespace gs
