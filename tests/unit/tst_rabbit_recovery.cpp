// Reconnect series and recovery spacing while the broker cannot be reached,
// and a worker stuck on a peer that never answers.
#include "test_support.h"

#include "async.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_rabbit.h"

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

} // namespace

class TstRabbitRecovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recoverySpacingGrowsToAMinute()
    {
        test::Fixture f;
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
        ServiceRabbit rabbit;
        rabbit.setLinks({[] { return QStringLiteral("display-1"); }, {}, {}, {}});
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
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto rabbit = std::make_unique<ServiceRabbit>();
        rabbit->setLinks({[] { return QStringLiteral("display-1"); }, {}, {}, {}});
        rabbit->setClientAttemptPolicy(1, Millis(0));
        const RabbitMQConfig credentials{"guest", "guest", "/", "127.0.0.1", QString::number(silent.serverPort())};
        bool startEnded = false;
        detach([](ServiceRabbit &r, RabbitMQConfig c, bool &ended) -> QCoro::Task<void> {
            try {
                co_await r.startListen(c);
            } catch (...) {
            }
            ended = true;
        }(*rabbit, credentials, startEnded));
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
        QTRY_VERIFY(startEnded);
        // The old worker was still inside its login when the event was served.
        QCOMPARE(workersWhenServed, 1);

        // Quitting: the service goes, and the exit's bounded wait interrupts
        // the login instead of waiting for the peer.
        rabbit.reset();
        QVERIFY(AmqpClient::finishAll(Millis(1500)));
        QCOMPARE(AmqpClient::runningWorkers(), 0);
    }

    void reconnectSeriesPausesAfterFiveRequests()
    {
        test::Fixture f;
        AmqpSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = test::closedPort().toInt();
        settings.maxConnectionAttempts = 1;
        settings.reconnectWait = Millis(0);
        AmqpService amqp(settings);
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
    }
};

QTEST_GUILESS_MAIN(TstRabbitRecovery)
#include "tst_rabbit_recovery.moc"
