// Listening on a real broker: declarations, deliveries, and recovery from
// every way the broker can fail under a listening display.
#include "rabbit_links.h"
#include "broker_script.h"
#include "test_support.h"

#include "async.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_rabbit.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>
#include <amqp.h>
#include <amqp_tcp_socket.h>

using namespace gs;

namespace {

const QString kDisplay = QStringLiteral("d6c1f3a0-1111-4222-8333-444455556666");

using test::brokerPort;
using test::brokerScript;

// The POS side: a plain rabbitmq-c connection that publishes and manages.
class Publisher {
public:
    static bool reachable()
    {
        amqp_connection_state_t conn = amqp_new_connection();
        amqp_socket_t *socket = amqp_tcp_socket_new(conn);
        const bool ok = amqp_socket_open(socket, "127.0.0.1", brokerPort()) == AMQP_STATUS_OK;
        amqp_destroy_connection(conn);
        return ok;
    }
    Publisher()
    {
        m_conn = amqp_new_connection();
        amqp_socket_t *socket = amqp_tcp_socket_new(m_conn);
        if (amqp_socket_open(socket, "127.0.0.1", brokerPort()) != AMQP_STATUS_OK)
            qFatal("cannot reach the test broker");
        amqp_login(m_conn, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, "guest", "guest");
        amqp_channel_open(m_conn, 1);
        amqp_get_rpc_reply(m_conn);
    }
    ~Publisher()
    {
        amqp_channel_close(m_conn, 1, AMQP_REPLY_SUCCESS);
        amqp_connection_close(m_conn, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(m_conn);
    }
    // The exchange of that name, declared as a durable `type` exchange.
    bool declareExchange(const QString &name, const char *type)
    {
        const QByteArray n = name.toUtf8();
        amqp_exchange_declare(m_conn, 1, amqp_cstring_bytes(n.constData()), amqp_cstring_bytes(type), 0, 1, 0, 0, amqp_empty_table);
        return amqp_get_rpc_reply(m_conn).reply_type == AMQP_RESPONSE_NORMAL;
    }
    bool deleteExchange(const QString &name)
    {
        const QByteArray n = name.toUtf8();
        amqp_exchange_delete(m_conn, 1, amqp_cstring_bytes(n.constData()), 0);
        return amqp_get_rpc_reply(m_conn).reply_type == AMQP_RESPONSE_NORMAL;
    }
    bool publish(const QString &exchange, const QByteArray &body)
    {
        const QByteArray ex = exchange.toUtf8();
        amqp_bytes_t b{size_t(body.size()), const_cast<char *>(body.constData())};
        return amqp_basic_publish(m_conn, 1, amqp_cstring_bytes(ex.constData()), amqp_cstring_bytes(ex.constData()), 1, 0,
                                  nullptr, b) == AMQP_STATUS_OK;
    }

private:
    amqp_connection_state_t m_conn;
};

QByteArray contextMessage(const QString &orderId, const QString &display = kDisplay)
{
    const Json data = {{"id", "t"}, {"terminal_id", display.toStdString()}, {"component_key", "virur-iziriv-idu"},
                       {"method", "gs_update_context"},
                       {"payload", {{"terminalId", "pos-1"}, {"orderOpened", true}, {"order", {{"id", orderId.toStdString()}}}}}};
    return QByteArray::fromStdString(Json{{"method", "create_task"}, {"data", data}}.dump());
}

QString shownOrder()
{
    auto c = registry().get<ServiceAppContext>().context();
    return c && c->order ? c->order->id : QString();
}

// Whatever happens in a test, the broker is left answering for the next one.
struct BrokerGuard {
    ~BrokerGuard()
    {
        brokerScript(QStringLiteral("thaw"));
        if (!Publisher::reachable())
            brokerScript(QStringLiteral("start"));
    }
};

bool healthSaysConnected()
{
    return registry().get<ServiceConnectionHealth>().windowSummary().contains(QStringLiteral("rabbitПодключенСейчас[true]"));
}

} // namespace

class TstRabbitBroker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // As the display does at exit: the workers of the clients the cases
    // replaced end, and whatever still awaited them ends with them.
    void cleanupTestCase() { QVERIFY(AmqpClient::finishAll(Millis(2000))); }

    void listensAndRecovers()
    {
        test::Fixture f;
        // Real time here: the set-up waits 2 s after connecting.
        registry().registerSingleton<Clock>(std::make_shared<RealClock>());
        registry().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
        ServiceRabbit rabbit;
        rabbit.setLinks(test::registryLinks({.displayId = [] { return kDisplay; }, .pairedTerminalId = [] { return std::optional<QString>(QStringLiteral("pos-1")); }}));
        const RabbitMQConfig credentials{"guest", "guest", "/", "127.0.0.1", QString::number(brokerPort())};

        gs::waitFor(rabbit.startListen(credentials));
        QVERIFY(rabbit.isConnected());
        QVERIFY(f.logged("onExchange Channel "));
        QVERIFY(f.logged(" name " + kDisplay + "-virur-iziriv-idu"));

        Publisher pos;
        const QString exchange = kDisplay + "-virur-iziriv-idu";
        QVERIFY(pos.publish(exchange, contextMessage("first")));
        QTRY_COMPARE(shownOrder(), QStringLiteral("first"));

        // The broker drops every connection (as on its restart): the service
        // reconnects, sets everything up again and keeps receiving.
        const int generation = rabbit.consumerGeneration();
        QVERIFY(brokerScript(QStringLiteral("kick")));
        QTRY_VERIFY_WITH_TIMEOUT(f.logged("An error occurred: ConnectionException"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rabbit.consumerGeneration() > generation && rabbit.isConnected(), 20000);
        Publisher again;
        QVERIFY(again.publish(exchange, contextMessage("second")));
        QTRY_COMPARE(shownOrder(), QStringLiteral("second"));

        gs::waitFor(rabbit.stopListen());
        QVERIFY(!rabbit.isConnected());
    }

    // Each fault leaves the display without a consumer for a while: the
    // health summary says so, the consumer comes back by itself, the current
    // context is fetched again, and a context published afterwards is
    // applied exactly once.
    void recoversFromEveryFault_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("exchange of another type") << "exchange";
        QTest::newRow("connection closed during set-up") << "kick-during-set-up";
        QTest::newRow("queue deleted under the consumer") << "queue-deleted";
        QTest::newRow("broker stopped and restarted") << "restart";
        QTest::newRow("broker frozen for 20 s") << "freeze";
    }

    void recoversFromEveryFault()
    {
        QFETCH(QString, fault);
        BrokerGuard guard;
        test::Fixture f;
        registry().registerSingleton<Clock>(std::make_shared<RealClock>());
        registry().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
        // A display of its own per fault: nothing left over from another row.
        const QString display = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString exchange = display + "-virur-iziriv-idu";
        int resyncs = 0;
        ServiceRabbit rabbit;
        rabbit.setLinks(test::registryLinks({.displayId = [display] { return display; }, .pairedTerminalId = [] { return std::optional<QString>(QStringLiteral("pos-1")); }, .resync = [&resyncs] { ++resyncs; }}));
        const RabbitMQConfig credentials{"guest", "guest", "/", "127.0.0.1", QString::number(brokerPort())};
        bool startEnded = false;
        bool startFailed = false;
        auto start = [](ServiceRabbit &r, RabbitMQConfig c, bool &ended, bool &failed) -> QCoro::Task<void> {
            try {
                co_await r.startListen(c);
            } catch (...) {
                failed = true;
            }
            ended = true;
        };
        const auto noConsumer = [&rabbit] { return !rabbit.isConnected() && !healthSaysConnected(); };

        if (fault == QLatin1String("exchange")) {
            Publisher pos;
            QVERIFY(pos.declareExchange(exchange, "fanout"));
            detach(start(rabbit, credentials, startEnded, startFailed));
            QTRY_VERIFY_WITH_TIMEOUT(startEnded, 20000);
            QVERIFY(startFailed);
            QVERIFY(f.logged("Error: ChannelException: PRECONDITION_FAILED"));
            QVERIFY(noConsumer());
            // The next retry is already planned; once the exchange is sound it succeeds.
            QVERIFY(f.logged("Rabbit recoverConnection: планируем повтор attempt[1] delaySec[2]"));
            QVERIFY(pos.deleteExchange(exchange));
        } else if (fault == QLatin1String("kick-during-set-up")) {
            detach(start(rabbit, credentials, startEnded, startFailed));
            // The connection is open and the set-up waits for its 2 s: the broker drops it now.
            QTRY_VERIFY_WITH_TIMEOUT(rabbit.amqp() && rabbit.amqp()->channelHash().has_value(), 20000);
            QVERIFY(brokerScript(QStringLiteral("kick")));
            QTRY_VERIFY_WITH_TIMEOUT(startEnded, 20000);
            QVERIFY(noConsumer() || startFailed == false);
        } else {
            gs::waitFor(rabbit.startListen(credentials));
            QVERIFY(rabbit.isConnected() && healthSaysConnected());
            Publisher pos;
            QVERIFY(pos.publish(exchange, contextMessage("before", display)));
            QTRY_COMPARE(shownOrder(), QStringLiteral("before"));
            if (fault == QLatin1String("queue-deleted")) {
                // Exclusive to the display's connection: only the broker's admin may delete it.
                QVERIFY(brokerScript(QStringLiteral("delete-queue"), {rabbit.queueName()}));
                QTRY_VERIFY_WITH_TIMEOUT(f.logged("Rabbit consumer завершен queue[" + rabbit.queueName() + "]"), 10000);
                // The set-up waits 2 s after connecting: long enough to see the gap.
                QVERIFY(noConsumer());
            } else if (fault == QLatin1String("restart")) {
                QVERIFY(brokerScript(QStringLiteral("stop")));
                QTRY_VERIFY_WITH_TIMEOUT(noConsumer(), 20000);
                QVERIFY(brokerScript(QStringLiteral("start")));
            } else {
                QVERIFY(brokerScript(QStringLiteral("freeze")));
                QElapsedTimer frozen;
                frozen.start();
                // Three silent heartbeat periods of 5 s, then the consumer's error path.
                QTRY_VERIFY_WITH_TIMEOUT(f.logged("Ошибка потока Rabbit consumer queue["), 30000);
                QVERIFY(f.logged("HeartbeatFailedException: missed 3 heartbeats"));
                QVERIFY(noConsumer());
                QTest::qWait(int(std::max<qint64>(0, 20000 - frozen.elapsed())));
                QVERIFY(noConsumer());
                QVERIFY(brokerScript(QStringLiteral("thaw")));
            }
        }

        QTRY_VERIFY_WITH_TIMEOUT(rabbit.isConnected(), 120000);
        QVERIFY(healthSaysConnected());
        QTRY_VERIFY_WITH_TIMEOUT(resyncs >= 1, 10000);

        // Published after the fault: applied once, and the one after it too.
        Publisher pos;
        QVERIFY(pos.publish(exchange, contextMessage("after", display)));
        QVERIFY(pos.publish(exchange, contextMessage("marker", display)));
        QTRY_COMPARE(shownOrder(), QStringLiteral("marker"));
        QCOMPARE(f.messages().filter(QStringLiteral("orderId[after]")).size(), 1);
        QVERIFY(registry().get<ServiceConnectionHealth>().windowSummary().contains(QStringLiteral("rabbitПодключенСейчас[true]")));
        rabbit.onDispose();
    }

    void wrongPasswordFailsTheStart()
    {
        test::Fixture f;
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
        ServiceRabbit rabbit;
        rabbit.setClientAttemptPolicy(1, Millis(0));
        rabbit.setLinks(test::registryLinks({.displayId = [] { return kDisplay; }}));
        const RabbitMQConfig credentials{"guest", "not-the-password", "/", "127.0.0.1", QString::number(brokerPort())};
        QVERIFY_THROWS_EXCEPTION(AmqpError, gs::waitFor(rabbit.startListen(credentials)));
        QVERIFY(!rabbit.isConnected());
        for (const QString &m : f.messages())
            QVERIFY2(!m.contains("not-the-password"), qPrintable(m));
        rabbit.onDispose();
    }
};

QTEST_GUILESS_MAIN(TstRabbitBroker)
#include "tst_rabbit_broker.moc"
