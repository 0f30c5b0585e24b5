// What a faulty or hostile publisher can send the display through the real
// broker: bodies nested past any parser's stack, over the size limit, texts
// of a million letters, orders of tens of thousands of lines. After each the
// display is alive, shows the next valid context at once and stays within
// its memory; a hostile context the POS keeps as current is replayed by the
// subscribe answer after a restart and does no harm either.
#include "broker_script.h"
#include "display_process.h"
#include "pos_sim_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

const char kPassword[] = "hostile-service-password";
// initTestCase makes this user at the broker and writes the same name and password into pos-sim's
// settings, so the two must agree.
const char kBrokerUser[] = "gs-hostile";
const char kBrokerPassword[] = "hostile-broker-pw-Kd41";

using gs::test::slowdown;

// The resident memory of `pid` in MB, from the kernel's own count.
int residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The kernel gives the figure in kB: "VmRSS:   204800 kB" loses its six-character label,
    // yields 204800 and comes back as 200. A process that is gone gives -1, which memoryBounded
    // refuses.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return int(line.mid(6).trimmed().split(' ').first().toLongLong() / 1024);
    return -1;
}

// `number` is what the tests later look for in the log as orderNumber[...]. Size comes from
// `lines` and `name`: with the default name a line takes about 100 bytes of JSON.
Json orderContext(const std::string &number, int lines, const std::string &name = "Позиция")
{
    Json items = Json::array();
    for (int i = 0; i < lines; ++i)
        items.push_back(Json{{"itemType", 1},
                             {"primary", {{"name", name + " " + std::to_string(i + 1)}, {"quantity", "1"}, {"price", "100"}, {"cost", "100"}}}});
    return Json{{"terminalId", "{terminal}"},
                {"currentPosScreen", "OrderScreen"},
                {"orderOpened", true},
                {"order", {{"id", "hostile-" + number}, {"number", number}, {"orderItems", items}}}};
}

} // namespace

// One display and one pos-sim serve the whole run, so the log keeps growing from test to test, and
// checks must use a number of their own or compare with an earlier count.
class TstHostilePeer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    gs::test::PosSimProcess m_sim;
    QString m_settings;
    QTemporaryDir m_home;
    // Declared after the home folder and pos-sim, so it is destroyed before them: its destructor
    // stops the display while both still exist.
    gs::test::DisplayProcess m_display;
    int m_valid = 0;

    // `body` holds either "context", an order context, or "raw", the message text itself. The
    // minute-long timeouts leave room for bodies of some 40 MB.
    bool post(const Json &body)
    {
        httplib::Client client("127.0.0.1", m_sim.port());
        client.set_read_timeout(60, 0);
        client.set_write_timeout(60, 0);
        const auto res = client.Post("/__sim/publish", body.dump(), "application/json");
        return res && res->status == 200;
    }
    std::string displayId()
    {
        httplib::Client client("127.0.0.1", m_sim.port());
        const auto res = client.Get("/__sim/terminals");
        return res && res->status == 200 ? Json::parse(res->body).value("display_id", "") : std::string();
    }
    // An envelope for this display around `payload`, as text.
    std::string envelopeAround(const std::string &payload)
    {
        // Joined as text, so a payload 50000 levels deep goes in without the test having to build
        // or parse it. Nothing is escaped: `payload` must already be JSON.
        return "{\"method\":\"create_task\",\"data\":{\"id\":\"h\",\"terminal_id\":\"" + displayId()
            + "\",\"component_key\":\"virur-iziriv-idu\",\"relative_expiration\":60,\"method\":\"gs_update_context\",\"payload\":" + payload + "}}";
    }

    // A valid context after the hostile one: it must be on screen at once.
    void nextValidIsShown()
    {
        // A new number each time, V1, V2 and so on, because the shared log still holds the earlier
        // ones.
        const std::string number = "V" + std::to_string(++m_valid);
        QVERIFY(post(Json{{"context", orderContext(number, 2)}}));
        // The closing bracket keeps V1 from being found in V10.
        const QByteArray applied = "orderNumber[" + QByteArray::fromStdString(number) + ']';
        QTRY_VERIFY_WITH_TIMEOUT(m_display.count(applied) == 1, 3000 * slowdown());
        QCOMPARE(m_display.process().state(), QProcess::Running);
    }

    // Called after the next valid context has been applied, so the figure is taken with the
    // hostile body already dealt with.
    void memoryBounded(const char *when)
    {
        if (slowdown() > 1)
            return;
        const int mb = residentMb(m_display.process().processId());
        qInfo("resident %s: %d MB", when, mb);
        QVERIFY2(mb > 0 && mb < 300, qPrintable(QStringLiteral("%1 MB %2").arg(mb).arg(QString::fromLatin1(when))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_home.isValid());
        QVERIFY2(gs::test::brokerPort() > 0, "the broker fixture is not running");
        QVERIFY(gs::test::brokerScript(QStringLiteral("user"), {QString::fromLatin1(kBrokerUser), QString::fromLatin1(kBrokerPassword)}));
        // The order matters from here: pos-sim needs its settings file to start, and the display's
        // settings need the address of a running pos-sim.
        const QString simConfig = m_dir.filePath(QStringLiteral("pos-sim.json"));
        QVERIFY(gs::test::writeJsonFile(simConfig, gs::test::simSettings(GS_SOURCE_DIR, gs::test::brokerPort(), kBrokerUser, kBrokerPassword, "4321")));
        QVERIFY(m_sim.start(QString::fromLatin1(kPassword), {QStringLiteral("--config"), simConfig}));
        m_settings = m_dir.filePath(QStringLiteral("display.json"));
        QVERIFY(gs::test::writeJsonFile(m_settings, gs::test::displaySettings(m_sim.url().toStdString(), kPassword)));
        QVERIFY(m_display.start(m_home, m_settings, QStringLiteral("T-hostile")));
        // Nothing is published until the display consumes; the first valid context then proves the
        // whole path before any hostile body is sent.
        QTRY_VERIFY_WITH_TIMEOUT(m_display.count("onConsumer Channel ") == 1, 30000 * slowdown());
        nextValidIsShown();
    }

    void hostileBodies_data()
    {
        // `kind` picks the branch in hostileBodies, and `size` means what that branch makes of it:
        // levels, bytes, letters, order lines or members. `line` is the log text that must appear
        // once more, either a refusal or the order number of a context that is applied.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("arrays 50000 deep") << "deep arrays" << 50000 << QByteArray("Message refused: nested over 128 levels");
        QTest::newRow("objects 50000 deep in the payload") << "deep payload" << 50000 << QByteArray("Message refused: nested over 128 levels");
        QTest::newRow("a 5 MB body") << "spaces" << 5 * 1024 * 1024 << QByteArray("Message too large: 5242880 bytes");
        QTest::newRow("a 40 MB body of 1 MB texts") << "big texts" << 40 << QByteArray("Message too large: ");
        QTest::newRow("a greeting of 1,000,000 letters") << "greeting" << 1000000 << QByteArray("orderNumber[G]");
        QTest::newRow("a client name of 1 MB") << "client" << 1000000 << QByteArray("orderNumber[C]");
        // At about 100 bytes a line this order is some 2 MB and is shown; the next one, some 5 MB,
        // is refused for its size.
        QTest::newRow("an order of 20,000 lines") << "lines" << 20000 << QByteArray("orderNumber[L20000]");
        QTest::newRow("an order of 50,000 lines") << "lines" << 50000 << QByteArray("Message too large: ");
        QTest::newRow("an object of 300,000 members") << "wide" << 300000 << QByteArray("Message refused: an object of over 10000 members");
    }

    void hostileBodies()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(QByteArray, line);
        // Several rows expect the same text. The 5 MB row also logs "Message too large: ", so
        // after it the 40 MB row starts from 1 and waits for 2.
        const int before = m_display.count(line);
        if (kind == QLatin1String("deep arrays")) {
            // The brackets travel as one string value, so the test's own JSON stays flat.
            QVERIFY(post(Json{{"raw", std::string(size, '[') + std::string(size, ']')}}));
        } else if (kind == QLatin1String("deep payload")) {
            std::string deep = "{\"terminalId\":\"x\",\"x\":";
            for (int i = 0; i < size; ++i)
                deep += "{\"a\":";
            // One brace for each "a" object and a last one for the payload itself: with a size of
            // 2 the text is {"terminalId":"x","x":{"a":{"a":1}}}.
            deep += "1" + std::string(size, '}') + "}";
            QVERIFY(post(Json{{"raw", envelopeAround(deep)}}));
        } else if (kind == QLatin1String("spaces")) {
            QVERIFY(post(Json{{"raw", std::string(size, ' ')}}));
        } else if (kind == QLatin1String("big texts")) {
            // The name is repeated in each order line, so 40 lines carry 40 MB.
            Json context = orderContext("B", size, std::string(1024 * 1024, 'x'));
            QVERIFY(post(Json{{"context", context}}));
        } else if (kind == QLatin1String("greeting")) {
            Json context = orderContext("G", 3);
            std::string text;
            // The letter takes two bytes in UTF-8, so a million of them make 2 MB.
            for (int i = 0; i < size; ++i)
                text += "Б";
            context["greetingText"] = text;
            QVERIFY(post(Json{{"context", context}}));
        } else if (kind == QLatin1String("client")) {
            Json context = orderContext("C", 3);
            context["order"]["client"] = Json{{"name", std::string(size, 'N')}, {"surname", std::string(size, 'S')}};
            QVERIFY(post(Json{{"context", context}}));
        } else if (kind == QLatin1String("lines")) {
            QVERIFY(post(Json{{"context", orderContext("L" + std::to_string(size), size)}}));
        } else if (kind == QLatin1String("wide")) {
            std::string wide = "{";
            // Each member leaves a comma behind it; the "method" and "data" members added below
            // close the object as valid JSON.
            for (int i = 0; i < size; ++i)
                wide += "\"k" + std::to_string(i) + "\":0,";
            QVERIFY(post(Json{{"raw", wide + "\"method\":\"ping\",\"data\":{}}"}}));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_display.count(line) == before + 1, 20000 * slowdown());
        nextValidIsShown();
        memoryBounded(qPrintable(QString::fromLatin1(QTest::currentDataTag())));
        // No body reaches the log whole.
        for (const QByteArray &logged : m_display.log().split('\n'))
            QVERIFY2(logged.size() < 64 * 1024, logged.left(200).constData());
    }

    // The POS keeps a hostile context as its current one: the subscribe
    // after a restart hands it to the display again.
    void replayedAfterARestart()
    {
        Json context = orderContext("R", 3);
        std::string text;
        for (int i = 0; i < 1000000; ++i)
            text += "Б";
        context["greetingText"] = text;
        QVERIFY(post(Json{{"context", context}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_display.count("orderNumber[R]") == 1, 20000 * slowdown());
        // True only when the display ended by itself with status 0, so a crash on the hostile
        // context fails here.
        QVERIFY(m_display.stop());
        // A separate object starts with an empty log, so its counts begin at zero. Home, settings
        // and terminal stay the same, as in a restart.
        gs::test::DisplayProcess again;
        QVERIFY(again.start(m_home, m_settings, QStringLiteral("T-hostile")));
        QTRY_VERIFY_WITH_TIMEOUT(again.count("контекст применен") == 1, 30000 * slowdown());
        QTRY_VERIFY_WITH_TIMEOUT(again.count("onConsumer Channel ") == 1, 30000 * slowdown());
        // nextValidIsShown watches m_display, which has ended by now, so this check is written out
        // for the new process.
        const std::string number = "V-after-restart";
        QVERIFY(post(Json{{"context", orderContext(number, 2)}}));
        QTRY_VERIFY_WITH_TIMEOUT(again.count("orderNumber[V-after-restart]") == 1, 3000 * slowdown());
        QCOMPARE(again.process().state(), QProcess::Running);
        QVERIFY(again.stop());
    }

    // Does nothing after replayedAfterARestart has stopped the display; it matters when an earlier
    // failure left it running.
    void cleanupTestCase() { m_display.stop(); }
};

QTEST_GUILESS_MAIN(TstHostilePeer)
#include "tst_hostile_peer.moc"
