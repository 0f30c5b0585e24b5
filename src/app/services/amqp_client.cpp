#include "amqp_client.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

#include "amqp_job_relay.h"
#include "amqp_worker.h"
#include "thread_handover.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QPointer>
#include <algorithm>
#include <optional>
#include <vector>

namespace gs {

Millis jittered(Millis mean, double fraction)
{
    const double spread = std::clamp(fraction, 0.0, 1.0) * double(mean.count());
    if (spread < 1)
        return mean;
    const double offset = (QRandomGenerator::global()->generateDouble() * 2.0 - 1.0) * spread;
    return Millis(std::llround(double(mean.count()) + offset));
}

QString AmqpError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionFailed: return QStringLiteral("ConnectionFailedException");
    case Kind::Connection: return QStringLiteral("ConnectionException");
    case Kind::Channel: return QStringLiteral("ChannelException");
    case Kind::Fatal: return QStringLiteral("FatalException");
    case Kind::Heartbeat: return QStringLiteral("HeartbeatFailedException");
    case Kind::Tls: return QStringLiteral("TlsException");
    case Kind::Other: return QStringLiteral("AmqpException");
    }
    return QStringLiteral("AmqpException");
}

QString AmqpError::toString() const
{
    return kindName(m_kind) + QStringLiteral(": ") + m_message + (m_code ? QStringLiteral(" (code %1)").arg(m_code) : QString());
}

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

// Clients are made and destroyed on the UI thread only.
int g_liveClients = 0;

} // namespace

AmqpClient::AmqpClient(AmqpSettings settings)
    : m_settings(std::move(settings)), m_hash(nextAmqpHash()), m_control(std::make_shared<AmqpWorkerControl>())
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
    connect(m_worker, &AmqpWorker::refused, this, &AmqpClient::refused, Qt::QueuedConnection);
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

long long AmqpClient::connectionsOpened()
{
    return amqpConnectionsOpened().load(std::memory_order_relaxed);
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
