// The display as it runs in a restaurant: paired from the command line, it
// gets a token from pos-sim, connects, subscribes and follows the cashier
// through a real broker, survives the broker's restart and catches up on
// what was published meanwhile, and keeps every secret out of what it writes.
#include "broker_script.h"
#include "display_process.h"
#include "pos_sim_process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <thread>

namespace {

using Json = nlohmann::ordered_json;

const char kPassword[] = "e2e-service-password";
// A broker user of the tests' own, so its password is a value nothing else writes.
const char kBrokerUser[] = "gs-e2e";
const char kBrokerPassword[] = "e2e-broker-pw-Vq83";
// Longer than a real PIN so it cannot turn up by chance among logged numbers.
const char kSettingsPin[] = "90817263";
const char kChangedPin[] = "55501234";
const char kLokiUser[] = "e2e-loki-user";
const char kLokiPassword[] = "e2e-loki-pw-Hs72";


using gs::test::brokerPort;


// The number a health summary gives for `name`, or -1.
int counter(const QByteArray &summary, const QByteArray &name)
{
    const int at = summary.indexOf(" " + name + '[');
    if (at < 0)
        return -1;
    const int start = at + int(name.size()) + 2;
    return summary.mid(start, summary.indexOf(']', start) - start).toInt();
}

using gs::test::brokerScript;

// Every file under `folder`, read whole.
QList<QPair<QString, QByteArray>> filesUnder(const QString &folder)
{
    QList<QPair<QString, QByteArray>> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            out.append({path, file.readAll()});
    }
    return out;
}

// The error-reporting service: keeps every envelope it is sent.
class ReportSink {
public:
    ReportSink()
    {
        m_server.Post(R"(/api/([^/]+)/envelope/)", [this](const httplib::Request &req, httplib::Response &) {
            std::lock_guard lock(m_mutex);
            m_bodies << QByteArray::fromStdString(req.body);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~ReportSink()
    {
        m_server.stop();
        m_thread.join();
    }
    QString dsn() const { return QStringLiteral("http://e2e-public-key@127.0.0.1:%1/7").arg(m_port); }
    QList<QByteArray> bodies()
    {
        std::lock_guard lock(m_mutex);
        return m_bodies;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    QList<QByteArray> m_bodies;
};

} // namespace

class TstLiveSession : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    gs::test::PosSimProcess m_sim;
    QString m_settings;
    ReportSink m_reports;

    QString startSimAndSettings()
    {
        const QString simConfig = m_dir.filePath(QStringLiteral("pos-sim.json"));
        const Json sim = gs::test::simSettings(GS_SOURCE_DIR, brokerPort(), kBrokerUser, kBrokerPassword, kSettingsPin);
        if (!gs::test::writeJsonFile(simConfig, sim))
            return QStringLiteral("cannot write the pos-sim settings");
        if (!m_sim.start(QString::fromLatin1(kPassword), {QStringLiteral("--config"), simConfig}))
            return QStringLiteral("pos-sim did not start");
        const std::string url = m_sim.url().toStdString();
        Json settings = gs::test::displaySettings(url, kPassword);
        settings["errorReportingDsn"] = m_reports.dsn().toStdString();
        settings["lokiUrl"] = url;
        settings["lokiUser"] = kLokiUser;
        settings["lokiPassword"] = kLokiPassword;
        settings["lokiPushSeconds"] = "2";
        m_settings = m_dir.filePath(QStringLiteral("display.json"));
        if (!gs::test::writeJsonFile(m_settings, settings))
            return QStringLiteral("cannot write the display settings");
        return QString();
    }

    // Publishes one order context through pos-sim; `extra` adds the
    // publisher's options (created_at_offset_ms, terminal_id).
    bool publish(const QString &orderNumber, Json extra = Json::object(), const char *screen = "OrderScreen")
    {
        extra["context"] = Json{{"terminalId", "{terminal}"},
                                {"currentPosScreen", screen},
                                {"orderOpened", true},
                                {"order", {{"id", "e2e-" + orderNumber.toStdString()}, {"number", orderNumber.toStdString()}, {"orderItems", Json::array()}}}};
        httplib::Client client("127.0.0.1", m_sim.port());
        const auto res = client.Post("/__sim/publish", extra.dump(), "application/json");
        return res && res->status == 200;
    }

private Q_SLOTS:
    // A configuration change for the connected display, sent as the POS would.
    bool publishConfig(const Json &data)
    {
        httplib::Client client("127.0.0.1", m_sim.port());
        const auto state = client.Get("/__sim/terminals");
        if (!state || state->status != 200)
            return false;
        const std::string display = Json::parse(state->body).value("display_id", "");
        const Json envelope = {{"method", "update_config"},
                               {"data", {{"terminal_id", display}, {"key", "virur-iziriv-idu"}, {"data", data}}}};
        const auto res = client.Post("/__sim/publish", Json{{"envelope", envelope}}.dump(), "application/json");
        return res && res->status == 200;
    }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(brokerPort() > 0, "the broker fixture is not running");
        QVERIFY(brokerScript(QStringLiteral("user"), {QString::fromLatin1(kBrokerUser), QString::fromLatin1(kBrokerPassword)}));
        const QString error = startSimAndSettings();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void followsTheCashierAndIgnoresWhatIsNotForIt()
    {
        QTemporaryDir home;
        gs::test::DisplayProcess display;
        QVERIFY(display.start(home, m_settings, QStringLiteral("T-e2e-1")));

        // Token, connect, subscribe: the subscribe answer's context is applied.
        QTRY_VERIFY_WITH_TIMEOUT(display.count("контекст применен") == 1, 30000);
        QVERIFY(m_sim.tokenRequests() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 1, 20000);

        // The cashier's session, every step in order.
        httplib::Client client("127.0.0.1", m_sim.port());
        const auto played = client.Post("/__sim/scenario/play", R"({"delayMs": 300})", "application/json");
        QVERIFY(played && played->status == 202);
        std::ifstream in(GS_SOURCE_DIR "/tools/pos-sim/scenarios/demo.json");
        const Json scenario = Json::parse(in);
        const int steps = int(scenario["steps"].size());
        QTRY_VERIFY_WITH_TIMEOUT(display.count("Применяем app context") == steps, 30000);
        const QList<QByteArray> applied = display.lines("Применяем app context");
        for (int i = 0; i < steps; ++i) {
            const Json &context = scenario["steps"][i]["context"];
            const QByteArray screen = "currentPosScreen[" + QByteArray::fromStdString(context.value("currentPosScreen", "")) + ']';
            QVERIFY2(applied[i].contains(screen), applied[i].constData());
            if (context.contains("order")) {
                const QByteArray number = "orderNumber[" + QByteArray::fromStdString(context["order"].value("number", "")) + ']';
                QVERIFY2(applied[i].contains(number), applied[i].constData());
            }
        }

        // Not for this display, from the future, and 20 s older than the last.
        QVERIFY(publish(QStringLiteral("E1")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("orderNumber[E1]") == 1, 10000);
        QVERIFY(publish(QStringLiteral("other"), {{"terminal_id", "another-display"}}));
        QVERIFY(publish(QStringLiteral("future"), {{"created_at_offset_ms", 6 * 60 * 1000}}));
        QVERIFY(publish(QStringLiteral("old"), {{"created_at_offset_ms", -20 * 1000}}));
        QVERIFY(publish(QStringLiteral("E2")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("orderNumber[E2]") == 1, 10000);
        QCOMPARE(display.count("Игнор сообщения: не совпали terminalId или componentKey"), 1);
        QCOMPARE(display.count("Игнор сообщения с подозрительным createdAt из будущего"), 1);
        QCOMPARE(display.count("Игнор старого сообщения."), 1);
        for (const char *ignored : {"orderNumber[other]", "orderNumber[future]", "orderNumber[old]"})
            QVERIFY2(!display.log().contains(ignored), ignored);

        QVERIFY(display.stop());
        const QList<QByteArray> summary = display.lines("Сводка состояния подключения");
        QVERIFY(!summary.isEmpty());
        QVERIFY2(summary.last().contains("обновленияКонтекста[" + QByteArray::number(steps + 2) + ']'), summary.last().constData());
        QVERIFY2(summary.last().contains("игнорыПоПричинам["), summary.last().constData());
        QVERIFY2(!summary.last().contains("игнорыПоПричинам[]"), summary.last().constData());
    }

    // The broker goes away and comes back: the display reconnects and
    // consumes again by itself, and its health summary says so.
    void survivesABrokerRestart()
    {
        QTemporaryDir home;
        gs::test::DisplayProcess display;
        QVERIFY(display.start(home, m_settings, QStringLiteral("T-e2e-2")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 1, 40000);
        QVERIFY(publish(QStringLiteral("before")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("orderNumber[before]") == 1, 10000);

        QVERIFY(brokerScript(QStringLiteral("stop")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("Отключено от AMQP сервера.") + display.count("An error occurred: ") >= 1, 20000);
        // The cashier goes on while nobody listens: the message is lost, the POS keeps the state.
        QVERIFY(!publish(QStringLiteral("during"), Json::object(), "DuringOutageScreen"));
        QVERIFY(brokerScript(QStringLiteral("start")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 2, 90000);
        // Back on screen without any further message: the display asks for it.
        QTRY_VERIFY_WITH_TIMEOUT(display.count("sendSubscribe[восстановление] контекст применен") == 1, 20000);
        QVERIFY2(display.lines("sendSubscribe[восстановление] контекст применен").first().contains("currentPosScreen[DuringOutageScreen]"),
                 display.lines("sendSubscribe[восстановление] контекст применен").first().constData());
        QVERIFY(publish(QStringLiteral("after")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("orderNumber[after]") == 1, 10000);

        QVERIFY(display.stop());
        const QList<QByteArray> summary = display.lines("Сводка состояния подключения");
        QVERIFY(!summary.isEmpty());
        QVERIFY2(summary.last().contains("rabbitПодключенСейчас[true]"), summary.last().constData());
        QVERIFY2(summary.last().contains("rabbitПодключения[2]"), summary.last().constData());
        // The catch-up subscribe is counted under its own source.
        QVERIFY2(summary.last().contains("восстановление:1"), summary.last().constData());
        // Starting to listen counts one disconnection by itself; the restart adds at least one.
        QVERIFY2(counter(summary.last(), "rabbitОтключения") >= 2, summary.last().constData());
        QVERIFY2(counter(summary.last(), "rabbitОшибки") + counter(summary.last(), "rabbitОтключения") >= 3, summary.last().constData());
    }

    // The kiosk boots before its back end, which answers 503 to everything
    // for 25 s. Nobody touches the display: it tries again by itself at
    // growing pauses (a handful of requests, no storm), is consuming within
    // one pause of the back end answering, and shows what the cashier does next.
    void startsByItselfOnceTheBackEndAnswers()
    {
        m_sim.reset();
        {
            httplib::Client client("127.0.0.1", m_sim.port());
            const auto down = client.Post("/__sim/down", R"({"seconds": 25})", "application/json");
            QVERIFY(down && down->status == 200);
        }
        QTemporaryDir home;
        gs::test::DisplayProcess display;
        QVERIFY(display.start(home, m_settings, QStringLiteral("T-e2e-boot")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("Start-up retry 1 in ") == 1, 20000);
        // 25 s of outage, then at most the longest pause that can be pending
        // then (20 s + 20 %) and the start itself.
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(display.count("контекст применен") == 1, 20000);
        QVERIFY2(display.count("Start-up succeeded after ") == 1, display.log().constData());
        int refused = 0;
        for (const Json &request : m_sim.requests())
            if (request.value("status", 0) == 503 && request.value("target", std::string()).find("/loki/") == std::string::npos)
                ++refused;
        // The first start and its retries after about 5, 15 and 35 s: each stops at its first refusal.
        QVERIFY2(refused >= 2 && refused <= 4, qPrintable(QString::number(refused)));
        QVERIFY(publish(QStringLiteral("boot")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("orderNumber[boot]") == 1, 10000);
        QVERIFY(display.stop());
        const QList<QByteArray> summary = display.lines("Сводка состояния подключения");
        QVERIFY(!summary.isEmpty());
        // Every refused try but the first start was a retry, and so was the one that got through.
        QVERIFY2(counter(summary.last(), "повторыЗапуска") == refused, summary.last().constData());
    }

    // A whole run with a token refresh, a configuration change and a
    // mistyped one (reported): no token, password or PIN anywhere the
    // display writes or sends.
    void secretsStayOutOfEverythingWritten()
    {
        m_sim.lokiReset();
        QTemporaryDir home;
        gs::test::DisplayProcess display;
        QVERIFY(display.start(home, m_settings, QStringLiteral("T-e2e-3")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 1, 40000);
        QTRY_VERIFY_WITH_TIMEOUT(display.count("контекст применен") == 1, 20000);

        // The broker drops the display while its token has expired: the catch-up
        // subscribe is refused, the token refreshed and the request repeated.
        m_sim.expireTokens();
        QVERIFY(brokerScript(QStringLiteral("kick")));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("sendSubscribe[восстановление] контекст применен") == 1, 30000);
        QCOMPARE(display.count("] ERROR 401 headers["), 1);
        QVERIFY(m_sim.tokenRequests() >= 2);

        QVERIFY(publishConfig(Json{{"session_timeout_minutes", 30}, {"settings_pin", kChangedPin}}));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("data [") == 1, 10000);
        const int reportsBefore = int(m_reports.bodies().size());
        QVERIFY(publishConfig(Json{{"session_timeout_minutes", "soon"}, {"settings_pin", kChangedPin}}));
        QTRY_VERIFY_WITH_TIMEOUT(display.count("Failed decode payload [") == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(int(m_reports.bodies().size()) > reportsBefore, 10000);
        // The log server gets the run's lines too, the failed decode among them.
        const auto pushedDecodeFailure = [this] {
            for (const auto &push : m_sim.lokiPushes())
                if (push["body"].get<std::string>().find("Failed decode payload [") != std::string::npos)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pushedDecodeFailure(), 20000);
        QVERIFY(display.stop());

        httplib::Client client("127.0.0.1", m_sim.port());
        const auto issued = client.Get("/__sim/issued-tokens");
        QVERIFY(issued && issued->status == 200);
        QList<QByteArray> secrets{kPassword, kBrokerPassword, kSettingsPin, kChangedPin, kLokiPassword,
                                  (QByteArray(kLokiUser) + ':' + kLokiPassword).toBase64()};
        const Json tokens = Json::parse(issued->body)["tokens"];
        for (const auto &token : tokens)
            secrets << QByteArray::fromStdString(token.get<std::string>());
        QVERIFY(secrets.size() > 6);

        QList<QPair<QString, QByteArray>> outputs{{QStringLiteral("stderr"), display.log()}};
        const auto files = filesUnder(home.path());
        // The plain preferences are among them, so the search is not over an
        // empty folder; a log file, once one is written, lies here too.
        QVERIFY(std::any_of(files.begin(), files.end(), [](const auto &f) { return f.second.contains("keyTerminalId"); }));
        outputs << files;
        for (const QByteArray &report : m_reports.bodies())
            outputs.append({QStringLiteral("error report"), report});
        for (const auto &push : m_sim.lokiPushes())
            outputs.append({QStringLiteral("log push"), QByteArray::fromStdString(push["body"].get<std::string>())});
        QVERIFY(outputs.size() > 2);
        for (const auto &[where, text] : outputs) {
            for (const QByteArray &secret : secrets)
                QVERIFY2(!text.contains(secret), qPrintable(where + QStringLiteral(" holds a secret")));
        }
    }

    void cleanupTestCase() { m_sim.stop(); }
};

QTEST_GUILESS_MAIN(TstLiveSession)
#include "tst_live_session.moc"
