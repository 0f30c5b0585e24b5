// The broker link over TLS against the test broker's real "amqps"
// listener: the display consumes over it and never falls back to a clear
// link, refuses a certificate of another authority or for another name,
// comes back after the broker restarts, and still speaks plainly to a clear
// port when nothing asks for TLS, saying so.
#include "broker_script.h"
#include "display_process.h"
#include "pos_sim_process.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

const char kPassword[] = "tls-service-password";
const char kBrokerUser[] = "gs-tls";
const char kBrokerPassword[] = "tls-broker-pw-Zr58";

using gs::test::slowdown;

// The broker's client connections of our user: "true 25681" per TLS one.
QStringList connectionsOfOurUser()
{
    QProcess ctl;
    ctl.start(qEnvironmentVariable("GS_TEST_BROKER_SCRIPT"), {QStringLiteral("connections"), qEnvironmentVariable("GS_TEST_BROKER_DIR")});
    ctl.waitForFinished(30000);
    QStringList out;
    for (const QString &line : QString::fromUtf8(ctl.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() == 3 && fields[0] == QLatin1String(kBrokerUser))
            out << fields[1] + QLatin1Char(' ') + fields[2];
    }
    return out;
}

} // namespace

class TstBrokerTls : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_output;

    // pos-sim naming the broker at `host`:`port`, publishing over TLS when
    // `tls`; the display's settings with `extra` over them.
    bool startPair(gs::test::PosSimProcess &sim, gs::test::DisplayProcess &display, QTemporaryDir &home, const QString &host, int port,
                   bool tls, const Json &extra)
    {
        Json simSettings = gs::test::simSettings(GS_SOURCE_DIR, port, kBrokerUser, kBrokerPassword, "4321");
        simSettings["terminals"]["broker"]["host"] = host.toStdString();
        if (tls)
            simSettings["terminals"]["broker"]["caFile"] = gs::test::brokerCaFile().toStdString();
        const QString simConfig = home.filePath(QStringLiteral("pos-sim.json"));
        if (!gs::test::writeJsonFile(simConfig, simSettings) || !sim.start(QString::fromLatin1(kPassword), {QStringLiteral("--config"), simConfig}))
            return false;
        Json settings = gs::test::displaySettings(sim.url().toStdString(), kPassword);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            settings[it.key()] = it.value();
        const QString path = home.filePath(QStringLiteral("display.json"));
        return gs::test::writeJsonFile(path, settings) && display.start(home, path, QStringLiteral("T-tls"));
    }

    bool publish(gs::test::PosSimProcess &sim, const std::string &number)
    {
        const Json context = {{"terminalId", "{terminal}"},
                              {"currentPosScreen", "OrderScreen"},
                              {"orderOpened", true},
                              {"order", {{"id", "tls-" + number}, {"number", number}, {"orderItems", Json::array()}}}};
        httplib::Client client("127.0.0.1", sim.port());
        const auto res = client.Post("/__sim/publish", Json{{"context", context}}.dump(), "application/json");
        return res && res->status == 200;
    }

    void finish(gs::test::DisplayProcess &display)
    {
        display.stop();
        m_output += display.log();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(gs::test::brokerPort() > 0, "the broker fixture is not running");
        QVERIFY(gs::test::brokerScript(QStringLiteral("user"), {QString::fromLatin1(kBrokerUser), QString::fromLatin1(kBrokerPassword)}));
    }

    void consumesOverTlsAndComesBackAfterARestart()
    {
        QTemporaryDir home;
        gs::test::PosSimProcess sim;
        gs::test::DisplayProcess display;
        QVERIFY(startPair(sim, display, home, QStringLiteral("127.0.0.1"), gs::test::brokerTlsPort(), true,
                          Json{{"brokerTls", "on"}, {"trustedCaFile", gs::test::brokerCaFile().toStdString()}}));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 1, 30000 * slowdown());
        QVERIFY(publish(sim, "T1"));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("orderNumber[T1]") == 1, 10000 * slowdown());
        QCOMPARE(connectionsOfOurUser(), QStringList{QStringLiteral("true %1").arg(gs::test::brokerTlsPort())});
        QCOMPARE(display.count("Broker link not encrypted"), 0);

        // The broker restarts under TLS: consuming again, over TLS again.
        QVERIFY(gs::test::brokerScript(QStringLiteral("stop")));
        QVERIFY(gs::test::brokerScript(QStringLiteral("start")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 2, 90000 * slowdown());
        QVERIFY(publish(sim, "T2"));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("orderNumber[T2]") == 1, 10000 * slowdown());
        QCOMPARE(connectionsOfOurUser(), QStringList{QStringLiteral("true %1").arg(gs::test::brokerTlsPort())});
        finish(display);
    }

    // A certificate the display cannot trust, or one that names another
    // host: refused with its reason, tried again over TLS only.
    void refusesWhatItCannotTrust_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("authorities");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("another authority") << "127.0.0.1" << gs::test::otherCaFile()
                                           << QByteArray("Broker TLS: self-signed certificate in certificate chain for 127.0.0.1:");
        QTest::newRow("another host name") << "127.0.0.2" << gs::test::brokerCaFile() << QByteArray("Broker TLS: IP address mismatch for 127.0.0.2:");
    }

    void refusesWhatItCannotTrust()
    {
        QFETCH(QString, host);
        QFETCH(QString, authorities);
        QFETCH(QByteArray, reason);
        QTemporaryDir home;
        gs::test::PosSimProcess sim;
        gs::test::DisplayProcess display;
        QVERIFY(startPair(sim, display, home, host, gs::test::brokerTlsPort(), false,
                          Json{{"brokerTls", "on"}, {"trustedCaFile", authorities.toStdString()}}));
        QTRY_VERIFY2_WITH_TIMEOUT(display.count(reason) >= 1, display.lines("Broker TLS").join('\n').constData(), 60000 * slowdown());
        QCOMPARE(display.count("onConsumer Channel "), 0);
        QCOMPARE(display.count("Подключено к AMQP серверу"), 0);
        // Neither a TLS nor a clear connection of ours reached the broker.
        QCOMPARE(connectionsOfOurUser(), QStringList());
        finish(display);
    }

    void clearPortStillServesAndSaysSo()
    {
        QTemporaryDir home;
        gs::test::PosSimProcess sim;
        gs::test::DisplayProcess display;
        QVERIFY(startPair(sim, display, home, QStringLiteral("127.0.0.1"), gs::test::brokerPort(), false, Json::object()));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 1, 30000 * slowdown());
        QVERIFY(publish(sim, "C1"));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("orderNumber[C1]") == 1, 10000 * slowdown());
        QCOMPARE(display.count(QByteArray("Broker link not encrypted: 127.0.0.1:") + QByteArray::number(gs::test::brokerPort())), 1);
        QCOMPARE(connectionsOfOurUser(), QStringList{QStringLiteral("false %1").arg(gs::test::brokerPort())});
        finish(display);
    }

    void cleanupTestCase()
    {
        // No run of the display wrote the broker's password anywhere.
        QVERIFY(!m_output.isEmpty());
        QVERIFY(!m_output.contains(kBrokerPassword));
        QVERIFY(!m_output.contains(kPassword));
    }
};

QTEST_GUILESS_MAIN(TstBrokerTls)
#include "tst_broker_tls.moc"
