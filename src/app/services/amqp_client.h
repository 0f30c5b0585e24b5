#pragma once

#include "app_error.h"
#include "utils/clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <coroutine>
#include <functional>
#include <memory>

namespace gs {

struct AmqpSettings {
    QString host;
    int port = 5672;
    QString virtualHost = QStringLiteral("/");
    QString user;
    QString password;
    int maxConnectionAttempts = 5;
    Millis reconnectWait{1500};
    int maxChannels = 0;
    int maxFrameSize = 4096;
    int heartbeatSeconds = 5;
    int missedHeartbeats = 3;
    QString connectionName;
    // TLS with the chain and the broker's name verified; `caFile` adds
    // authorities to the system's.
    bool tls = false;
    QString caFile;
    // How far each pause between connection attempts varies at random around
    // its mean, as a fraction of it (0: exact). Displays that lost their
    // broker in the same second then come back spread out, not as one herd.
    double jitter = 0;
};

// A pause of `mean` varied by up to `fraction` of it either way, uniformly:
// over many pauses the mean stays what it was.
Millis jittered(Millis mean, double fraction);

class AmqpError : public AppError {
public:
    enum class Kind { ConnectionFailed, Connection, Channel, Fatal, Heartbeat, Tls, Other };
    AmqpError(Kind kind, QString message, int code = 0) : AppError(std::move(message)), m_kind(kind), m_code(code) {}
    Kind kind() const { return m_kind; }
    int code() const { return m_code; }
    QString message() const { return m_message; }
    static QString kindName(Kind kind);
    QString toString() const override;
    // Errors after which the connection must be rebuilt.
    bool needsReconnect() const
    {
        return m_kind == Kind::ConnectionFailed || m_kind == Kind::Connection || m_kind == Kind::Channel || m_kind == Kind::Fatal;
    }

private:
    Kind m_kind;
    int m_code;
};

class AmqpWorker;
struct AmqpWorkerControl;

// One AMQP 0-9-1 connection driven by rabbitmq-c on a worker thread. Its
// operations are awaited from the UI thread; deliveries and asynchronous
// errors come back as queued signals.
//
// The UI thread never waits for the worker: destroying a client only asks
// its worker to close and end, and the worker, its thread and the relay
// that resumes awaiting operations go away by themselves once it has.
// Operations still awaited then fail with a "client retired" error.
class AmqpClient : public QObject {
    Q_OBJECT

public:
    explicit AmqpClient(AmqpSettings settings);
    ~AmqpClient() override;

    // At process exit: interrupts the network waits of every worker still
    // winding down and waits at most `bound` for them to end. Returns
    // whether all of them did; a worker still running is left to the exit.
    static bool finishAll(Millis bound);
    // Workers not yet ended (each retired or live client has one).
    static int runningWorkers();
    // Clients not yet destroyed.
    static int liveClients();
    // Connections the broker accepted (TCP open, before the login), over
    // the process's life: what a fleet's reconnects cost the broker.
    static long long connectionsOpened();

    const AmqpSettings &settings() const { return m_settings; }
    int hash() const { return m_hash; }

    // Opens the connection if needed (up to maxConnectionAttempts tries,
    // reconnectWait apart), then a channel; returns the channel's hash.
    QCoro::Task<int> channel();
    QCoro::Task<void> declareExchange(QString name);
    // Declares a private queue, binds it with `routingKey`, starts a no-ack
    // consumer on it and returns the queue's name.
    QCoro::Task<QString> bindPrivateQueueAndConsume(QString exchange, QString routingKey);
    QCoro::Task<void> closeChannel();
    QCoro::Task<void> close();

Q_SIGNALS:
    void clientError(const QString &message, int kind, int code);
    void delivered(const QByteArray &body);
    // A delivery too large to read, dropped on the broker's thread.
    void refused(qint64 bytes);
    // The broker cancelled the consumer (basic.cancel).
    void consumerEnded(const QString &reason);
    // The consumer's connection failed under it (missed heartbeats).
    void consumerFailed(const QString &message, int kind, int code);

private:
    template<class R>
    QCoro::Task<R> run(std::function<R(AmqpWorker &)> job);

    AmqpSettings m_settings;
    int m_hash;
    QPointer<QThread> m_thread;
    AmqpWorker *m_worker = nullptr;
    // Lives on the UI thread until the worker has ended, so the worker can
    // always post the resumption of an awaited operation to it.
    QObject *m_relay = nullptr;
    std::shared_ptr<AmqpWorkerControl> m_control;
};

} // namespace gs
