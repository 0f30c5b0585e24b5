// Reconnect series and recovery spacing while the broker cannot be reached.
#include "test_support.h"

#include "async.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_rabbit.h"

#include <QRegularExpression>
#include <QTcpServer>

using namespace gs;

namespace {

// A loopback port with nothing listening: connections are refused at once.
QString closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 port = s.serverPort();
    s.close();
    return QString::number(port);
}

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
        rabbit.setLinks({[] { return QStringLiteral("display-1"); }, {}, {}});
        rabbit.setClientAttemptPolicy(1, Millis(0));
        const RabbitMQConfig credentials{"guest", "secret-broker-pw", "/", "127.0.0.1", closedPort()};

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

    void reconnectSeriesPausesAfterFiveRequests()
    {
        test::Fixture f;
        AmqpSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = closedPort().toInt();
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
