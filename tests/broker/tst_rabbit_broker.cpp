// Listening on a real broker: declarations, deliveries, and recovery after
// the broker cancels the consumer.
#include "test_support.h"

#include "async.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_rabbit.h"

#include <QProcess>
#include <amqp.h>
#include <amqp_tcp_socket.h>

using namespace gs;

namespace {

const QString kDisplay = QStringLiteral("d6c1f3a0-1111-4222-8333-444455556666");

int brokerPort()
{
    return qEnvironmentVariableIntValue("GS_TEST_BROKER_PORT");
}

// The POS side: a plain rabbitmq-c connection that publishes and manages.
class Publisher {
public:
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

QByteArray contextMessage(const QString &orderId)
{
    const Json data = {{"id", "t"}, {"terminal_id", kDisplay.toStdString()}, {"component_key", "virur-iziriv-idu"},
                       {"method", "gs_update_context"},
                       {"payload", {{"terminalId", "pos-1"}, {"orderOpened", true}, {"order", {{"id", orderId.toStdString()}}}}}};
    return QByteArray::fromStdString(Json{{"method", "create_task"}, {"data", data}}.dump());
}

QString shownOrder()
{
    auto c = registry().get<ServiceAppContext>().context();
    return c && c->order ? c->order->id : QString();
}

} // namespace

class TstRabbitBroker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listensAndRecovers()
    {
        test::Fixture f;
        // Real time here: the set-up waits 2 s after connecting.
        registry().registerSingleton<Clock>(std::make_shared<RealClock>());
        registry().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
        ServiceRabbit rabbit;
        rabbit.setLinks({[] { return kDisplay; }, [] { return std::optional<QString>(QStringLiteral("pos-1")); }, {}});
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
        QCOMPARE(QProcess::execute(qEnvironmentVariable("GS_TEST_BROKER_SCRIPT"),
                                   {QStringLiteral("kick"), qEnvironmentVariable("GS_TEST_BROKER_DIR")}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.logged("An error occurred: ConnectionException"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rabbit.consumerGeneration() > generation && rabbit.isConnected(), 20000);
        Publisher again;
        QVERIFY(again.publish(exchange, contextMessage("second")));
        QTRY_COMPARE(shownOrder(), QStringLiteral("second"));

        gs::waitFor(rabbit.stopListen());
        QVERIFY(!rabbit.isConnected());
    }

    void wrongPasswordFailsTheStart()
    {
        test::Fixture f;
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
        ServiceRabbit rabbit;
        rabbit.setClientAttemptPolicy(1, Millis(0));
        rabbit.setLinks({[] { return kDisplay; }, {}, {}});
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
