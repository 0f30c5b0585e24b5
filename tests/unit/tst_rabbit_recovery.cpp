// Reconnect series and recovery spacing while the broker cannot be reached,
// and a worker stuck on a peer that never answers.
#include "rabbit_links.h"
#include "test_support.h"

#include "async.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_rabbit.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

using namespace gs;

namespace {

QList<int> plannedDelays(const QStringList &messages)
{
    static const QRegularExpression re(QStringLiteral("планируем повтор attempt\\[(\\d+)\\] delaySec\\[(\\d+)\\]"));
    QList<int> out;
    for (const QString &m : messages) {
        const auto match = re.match(m);
        if (match.hasMatch())
            out << match.captured(2).toInt();
    }
    return out;
}

// The number of the newest planned recovery, 0 before the first. Read from
// the newest end of the log history, which keeps only the recent lines.
int lastPlannedAttempt(const QStringList &messages)
{
    static const QRegularExpression re(QStringLiteral("планируем повтор attempt\\[(\\d+)\\]"));
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        const auto match = re.match(*it);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return 0;
}

// Serves events until `done` holds, without the 50 ms steps of QTRY_*, so a
// loop of a thousand rounds stays short.
template<class Predicate>
bool serveUntil(Predicate done, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(1);
    }
    return true;
}

// A broker address that accepts connections and never says a word, and a
// listening service (one quick client attempt) to point at it.
struct SilentPeer : QTcpServer {
    std::unique_ptr<ServiceRabbit> rabbit()
    {
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
        auto rabbit = std::make_unique<ServiceRabbit>();
        rabbit->setLinks(test::registryLinks({.displayId = [] { return QStringLiteral("display-1"); }}));
        rabbit->setClientAttemptPolicy(1, Millis(0));
        return rabbit;
    }
    RabbitMQConfig credentials() const { return {"guest", "guest", "/", "127.0.0.1", QString::number(serverPort())}; }
};

// How a startListen ended, written by `startAndWatch` once it has.
enum ListenEnd { Running, Quiet, Failed };

QCoro::Task<void> startAndWatch(ServiceRabbit &rabbit, RabbitMQConfig credentials, int &end)
{
    try {
        co_await rabbit.startListen(credentials);
        end = Quiet;
    } catch (...) {
        end = Failed;
    }
}

} // namespace

class TstRabbitRecovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recoverySpacingGrowsToAMinute()
    {
        test::Fixture f;
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
        ServiceRabbit rabbit;
        rabbit.setLinks(test::registryLinks({.displayId = [] { return QStringLiteral("display-1"); }}));
        rabbit.setClientAttemptPolicy(1, Millis(0));
        const RabbitMQConfig credentials{"guest", "secret-broker-pw", "/", "127.0.0.1", test::closedPort()};

        bool failed = false;
        auto first = [](ServiceRabbit &r, RabbitMQConfig c, bool &flag) -> QCoro::Task<void> {
            try {
                co_await r.startListen(c);
            } catch (...) {
                flag = true;
            }
        };
        detach(first(rabbit, credentials, failed));
        QTRY_VERIFY(failed);
        QVERIFY(!rabbit.isConnected());

        detach(rabbit.recoverConnection());
        const QList<int> expected{2, 4, 8, 16, 32, 60, 60};
        for (int i = 0; i < expected.size(); ++i) {
            QTRY_COMPARE(plannedDelays(f.messages()).size(), i + 1);
            QCOMPARE(plannedDelays(f.messages()).last(), expected[i]);
            // Nothing happens before the planned delay has passed.
            f.clock->advance(std::chrono::seconds(expected[i]) - Millis(1));
            QTest::qWait(20);
            QCOMPARE(plannedDelays(f.messages()).size(), i + 1);
            f.clock->advance(Millis(1));
        }
        for (const QString &m : f.messages())
            QVERIFY2(!m.contains("secret-broker-pw"), qPrintable(m));
        rabbit.onDispose();
    }

    // A peer that accepts the connection and never says a word keeps the
    // worker inside its login. Replacing the listening set-up and quitting
    // must not wait for it: the UI thread goes on serving events meanwhile.
    void silentPeerNeverHoldsTheUiThread()
    {
        test::Fixture f;
        QVERIFY(AmqpClient::finishAll(Millis(2000)));
        SilentPeer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto rabbit = silent.rabbit();
        const RabbitMQConfig credentials = silent.credentials();
        int startEnd = Running;
        detach(startAndWatch(*rabbit, credentials, startEnd));
        QTRY_VERIFY(silent.hasPendingConnections());
        QCOMPARE(AmqpClient::runningWorkers(), 1);

        // Replacing: stopping the listening retires the client at once.
        bool served = false;
        int workersWhenServed = -1;
        QTimer::singleShot(0, [&served, &workersWhenServed] {
            served = true;
            workersWhenServed = AmqpClient::runningWorkers();
        });
        detach(rabbit->stopListen());
        QTRY_VERIFY(served);
        QTRY_VERIFY(startEnd != Running);
        // The old worker was still inside its login when the event was served.
        QCOMPARE(workersWhenServed, 1);

        // Quitting: the service goes, and the exit's bounded wait interrupts
        // the login instead of waiting for the peer.
        rabbit.reset();
        QVERIFY(AmqpClient::finishAll(Millis(1500)));
        QCOMPARE(AmqpClient::runningWorkers(), 0);
    }

    // A start replaced by a newer one ends quietly, since the newer one
    // reports how listening went; a start ended by stopListen still fails.
    void replacedStartEndsQuietly()
    {
        test::Fixture f;
        QVERIFY(AmqpClient::finishAll(Millis(2000)));
        SilentPeer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto rabbit = silent.rabbit();
        const RabbitMQConfig credentials = silent.credentials();
        int first = Running;
        int second = Running;
        detach(startAndWatch(*rabbit, credentials, first));
        QTRY_VERIFY(silent.hasPendingConnections());
        detach(startAndWatch(*rabbit, credentials, second));
        QTRY_VERIFY(first != Running);
        QCOMPARE(first, int(Quiet));
        QVERIFY(f.logged("Rabbit startListen replaced by a newer one"));
        QCOMPARE(second, int(Running));

        detach(rabbit->stopListen());
        QTRY_COMPARE(second, int(Failed));
        rabbit.reset();
        QVERIFY(AmqpClient::finishAll(Millis(1500)));
    }

    // At exit no event is served any more: an operation still awaited on a
    // client (the one in its login and the one queued behind it) must end
    // inside the exit's bounded wait, and the frames that hold the client
    // with it, instead of staying suspended for ever.
    void exitEndsOperationsStillAwaited()
    {
        QVERIFY(serveUntil([] { return detachedInFlight() == 0; }));
        QVERIFY(AmqpClient::finishAll(Millis(2000)));
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        AmqpSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = silent.serverPort();
        settings.user = settings.password = QStringLiteral("guest");
        settings.maxConnectionAttempts = 1;
        auto client = std::make_shared<AmqpClient>(settings);
        QStringList endings;
        auto open = [](std::shared_ptr<AmqpClient> c, QStringList &out) -> QCoro::Task<void> {
            try {
                co_await c->channel();
                out << QStringLiteral("opened");
            } catch (const AmqpError &e) {
                out << e.message();
            }
        };
        detach(open(client, endings));
        detach(open(client, endings));
        QTRY_VERIFY(silent.hasPendingConnections());
        client.reset();
        QCOMPARE(detachedInFlight(), 2);

        QVERIFY(AmqpClient::finishAll(Millis(1500)));
        QCOMPARE(endings.size(), 2);
        QVERIFY(!endings.contains(QStringLiteral("opened")));
        QVERIFY2(endings.contains(QStringLiteral("client retired")), qPrintable(endings.join(" | ")));
        QCOMPARE(detachedInFlight(), 0);
        QCOMPARE(AmqpClient::liveClients(), 0);
        QCOMPARE(AmqpClient::runningWorkers(), 0);
    }

    // A display whose broker stays away retries all day long, and every
    // recovery replaces its client. Nothing of the replaced clients may stay:
    // no client, no worker thread, no detached task, no waiting delay.
    void thousandRecoveriesLeaveNothingBehind()
    {
        // What the earlier cases left winding down ends first.
        QVERIFY(serveUntil([] { return detachedInFlight() == 0; }));
        QVERIFY(AmqpClient::finishAll(Millis(2000)));
        {
            test::Fixture f;
            registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
            auto rabbit = std::make_unique<ServiceRabbit>();
            rabbit->setLinks(test::registryLinks({.displayId = [] { return QStringLiteral("display-1"); }}));
            rabbit->setClientAttemptPolicy(1, Millis(0));
            bool refused = false;
            detach([](ServiceRabbit &r, RabbitMQConfig c, bool &flag) -> QCoro::Task<void> {
                try {
                    co_await r.startListen(c);
                } catch (...) {
                    flag = true;
                }
            }(*rabbit, RabbitMQConfig{"guest", "guest", "/", "127.0.0.1", test::closedPort()}, refused));
            QTRY_VERIFY(refused);
            detach(rabbit->recoverConnection());

            struct Live {
                int clients, detached;
                std::size_t delays;
            };
            auto settledCounts = [&f]() -> std::optional<Live> {
                // Refused workers end by themselves; wait for them first.
                if (!serveUntil([] { return AmqpClient::runningWorkers() <= 1 && AmqpClient::liveClients() <= 1; }))
                    return std::nullopt;
                return Live{AmqpClient::liveClients(), detachedInFlight(), f.clock->pendingDelays()};
            };
            std::optional<Live> early;
            for (int round = 1; round <= 1000; ++round) {
                QVERIFY2(serveUntil([&f, round] { return lastPlannedAttempt(f.messages()) >= round; }), qPrintable(QString::number(round)));
                if (round == 20)
                    QVERIFY((early = settledCounts()));
                f.clock->advance(std::chrono::seconds(60));
            }
            const auto late = settledCounts();
            QVERIFY(late);
            QCOMPARE(late->clients, early->clients);
            // Flat within the one round that may be on its way at either end.
            QVERIFY2(late->detached <= early->detached + 2, qPrintable(QStringLiteral("%1 -> %2").arg(early->detached).arg(late->detached)));
            QVERIFY2(late->delays <= early->delays + 2, qPrintable(QStringLiteral("%1 -> %2").arg(early->delays).arg(late->delays)));

            rabbit->onDispose();
            rabbit.reset();
        }
        QVERIFY(AmqpClient::finishAll(Millis(2000)));
        QCOMPARE(AmqpClient::runningWorkers(), 0);
        QCOMPARE(AmqpClient::liveClients(), 0);
        serveUntil([] { return detachedInFlight() == 0; });
        QCOMPARE(detachedInFlight(), 0);
    }

    // Pauses between connection attempts: a fleet that lost its broker in
    // the same second comes back spread over the pause, and on average as
    // often as before.
    void pausesVaryAroundTheirMean_data()
    {
        QTest::addColumn<qint64>("mean");
        QTest::addColumn<double>("fraction");
        QTest::newRow("exact") << qint64(1500) << 0.0;
        QTest::newRow("attempt") << qint64(1500) << ServiceRabbit::kReconnectJitter;
        QTest::newRow("series pause") << qint64(60000) << ServiceRabbit::kReconnectJitter;
        QTest::newRow("no pause") << qint64(0) << ServiceRabbit::kReconnectJitter;
        QTest::newRow("fraction above one") << qint64(1000) << 3.0;
    }
    void pausesVaryAroundTheirMean()
    {
        QFETCH(qint64, mean);
        QFETCH(double, fraction);
        const double reach = std::min(fraction, 1.0) * double(mean);
        qint64 low = mean;
        qint64 high = mean;
        double sum = 0;
        const int n = 4000;
        for (int i = 0; i < n; ++i) {
            const qint64 pause = jittered(Millis(mean), fraction).count();
            QVERIFY2(pause >= qint64(double(mean) - reach) && pause <= qint64(double(mean) + reach), qPrintable(QString::number(pause)));
            low = std::min(low, pause);
            high = std::max(high, pause);
            sum += double(pause);
        }
        QVERIFY(std::abs(sum / n - double(mean)) <= 0.05 * double(mean));
        // The whole reach is used, not a sliver of it.
        QVERIFY(double(high - low) >= 1.5 * reach);
    }

    void reconnectSeriesPausesAfterFiveRequests()
    {
        {
            test::Fixture f;
            AmqpSettings settings;
            settings.host = QStringLiteral("127.0.0.1");
            settings.port = test::closedPort().toInt();
            settings.maxConnectionAttempts = 1;
            settings.reconnectWait = Millis(0);
            auto service = std::make_unique<AmqpService>(settings);
            AmqpService &amqp = *service;
            int errors = 0;
            int disconnects = 0;
            amqp.onErrorCallback = [&errors](const AmqpError &e) {
                QCOMPARE(e.kind(), AmqpError::Kind::ConnectionFailed);
                ++errors;
            };
            amqp.onDisconnectedCallback = [&disconnects] { ++disconnects; };
            detach(amqp.connect());
            QTRY_COMPARE(errors, 1);
            // Four reconnects 1.5 s apart follow the first request.
            for (int i = 2; i <= 5; ++i) {
                QTRY_COMPARE(disconnects, i - 1);
                f.clock->advance(Millis(1500));
                QTRY_COMPARE(errors, i);
            }
            QCOMPARE(amqp.budget(), 0);
            QVERIFY(amqp.isReconnecting());
            // Then a minute of quiet before the next series.
            f.clock->advance(Millis(59999));
            QTest::qWait(50);
            QCOMPARE(errors, 5);
            f.clock->advance(Millis(1));
            QTRY_COMPARE(errors, 6);
            QCOMPARE(amqp.budget(), 4);
            // The next series has begun: its operation on the worker must
            // end with the service, not wait for ever.
            service.reset();
        }
        QVERIFY(AmqpClient::finishAll(Millis(2000)));
        QCOMPARE(AmqpClient::liveClients(), 0);
        serveUntil([] { return detachedInFlight() == 0; });
        QCOMPARE(detachedInFlight(), 0);
    }
};

QTEST_GUILESS_MAIN(TstRabbitRecovery)
#include "tst_rabbit_recovery.moc"
