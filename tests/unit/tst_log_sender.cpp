// Log shipping to the log server (pos-sim plays its push endpoint) and the
// log file following its stored preference.
#include "test_support.h"
#include "pos_sim_process.h"

#include "async.h"
#include "logger/limited_file_output.h"
#include "models/app_context.h"
#include "services/log_file_preference.h"
#include "services/service_log_sender.h"
#include "tools/tools_storage.h"

#include <QDir>
#include <QFile>

using namespace gs;

// Checks the path of a log line from the logger into the sender's buffer, out in a push to the
// simulated server, and what stays buffered after each kind of answer. Rig joins a virtual clock,
// a sender and a logger that feeds it, so a test logs, advances time, pushes and compares the
// simulator's record with the buffer. Buffer limits and label building are tested on the sender
// directly, and the last test covers the file output and its stored setting. The declarations here
// let optional values serve as test data columns.
Q_DECLARE_METATYPE(std::optional<gs::AppContext>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

using Json = nlohmann::ordered_json;

// wireForm computes the expected authorization header from this pair, and answers searches the
// console history for the password.
const char kUser[] = "loki-user-e2";
const char kPassword[] = "loki-pw-Zq81xTa";

// A sender wired to the logger under a virtual clock. The fixture comes first, so it exists before
// the sender and logger are registered and is destroyed after the other members.
struct Rig {
    test::Fixture f;
    // Read through the callback given to the sender, so a test can change the labels after
    // construction and see them in a later push.
    ServiceLogSender::Labels labels{QStringLiteral("display-1"), {}, {}, {}};
    std::shared_ptr<ServiceLogSender> sender;

    explicit Rig(const QString &url, Millis period = std::chrono::minutes(5))
    {
        LokiSettings settings;
        settings.url = url;
        settings.user = QString::fromLatin1(kUser);
        settings.password = QString::fromLatin1(kPassword);
        settings.pushPeriod = period;
        // The callback captures this, so the rig must stay at one address while the sender can ask
        // for labels; hence the deleted copy constructor.
        sender = std::make_shared<ServiceLogSender>(settings, [this] { return labels; });
        registry().registerSingleton<ServiceLogSender>(sender);
        // Routes logged lines into the sender as an additional output; without it the buffer would
        // stay empty however much a test logs.
        registerLogger(false, {}, {}, {}, {std::make_shared<LogSenderOutput>(sender)});
    }
    Rig(const Rig &) = delete;

    QStringList buffered() const { return sender->bufferedMessages(); }
    // Matches the end of a message because the logging functions put the caller's name in front,
    // as in [TstLogSender.wireForm], while logger().i leaves the text as given.
    bool holds(const QString &marker) const
    {
        const QStringList messages = buffered();
        return std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return m.endsWith(marker); });
    }
};

// The messages of a push, in order.
QStringList pushedMessages(const Json &push)
{
    QStringList out;
    // The simulator reports the request body as a string, so it is parsed a second time here. An
    // entry in values is a pair of timestamp and message, and only the first stream is read.
    const Json body = Json::parse(push["body"].get<std::string>());
    for (const auto &value : body["streams"][0]["values"])
        out << QString::fromStdString(value[1].get<std::string>());
    return out;
}

bool anyEndsWith(const QStringList &messages, const QString &marker)
{
    return std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return m.endsWith(marker); });
}

AppContext contextWith(std::optional<QString> terminalId, std::optional<Order> order)
{
    AppContext context;
    context.terminalId = std::move(terminalId);
    context.order = std::move(order);
    return context;
}

// An absent number and an empty one are different inputs; the label rows use both.
Order orderWith(const QString &id, std::optional<QString> number)
{
    Order order;
    order.id = id;
    order.number = std::move(number);
    return order;
}

// A file that cannot be opened gives an empty list, the same as an empty file, so callers look for
// expected lines rather than for success.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The simulator is a member, so one process lives through the whole class, and a setting made on
// it can outlast the test that made it.
class TstLogSender : public QObject {
    Q_OBJECT

    test::PosSimProcess m_sim;

private Q_SLOTS:
    void initTestCase()
    {
        // Local time away from UTC, so a time zone mix-up shows.
        qputenv("TZ", "Asia/Yekaterinburg");
        QVERIFY(m_sim.start(QStringLiteral("unused-service-password")));
    }
    // Runs before each test and each data row. The tests count pushes from zero and index them
    // from the first, so records left by an earlier row would break them.
    void init() { m_sim.lokiReset(); }

    // Each row is one server answer: kept and gone list the markers expected in or out of the
    // buffer afterwards, and logged is text the console history must hold, or empty for a push
    // that succeeds.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QString>("logged");
        const QStringList all{QStringLiteral("old-1"), QStringLiteral("old-2"), QStringLiteral("new-1"), QStringLiteral("during")};
        // An open prefix: a row adds the status, the bracket and the body, ending for example in
        // 500) [boom]].
        const QString failed = QStringLiteral("Ошибка при отправке логов в loki [Ошибка отправки логов код(");
        // Only events in the batch are removed; the one logged while the push was on its way was
        // not delivered and stays.
        QTest::newRow("204 removes what was sent") << 204 << QString() << QStringList{QStringLiteral("during")}
                                                   << QStringList{QStringLiteral("old-1"), QStringLiteral("old-2"), QStringLiteral("new-1")} << QString();
        QTest::newRow("500 keeps all") << 500 << QStringLiteral("boom") << all << QStringList{} << failed + QStringLiteral("500) [boom]]");
        // The cut-off is 14:00 UTC: 12:30 and 13:30 lie before it and go, while 14:30 stays for
        // the next push although this one was refused.
        QTest::newRow("400 too far behind drops the older")
            << 400 << QStringLiteral("entry too far behind, oldest acceptable timestamp is: 2024-05-01T14:00:00Z")
            << QStringList{QStringLiteral("new-1"), QStringLiteral("during")} << QStringList{QStringLiteral("old-1"), QStringLiteral("old-2")}
            << QStringLiteral("Удалено 2 логов старше 2024-05-01T14:00:00Z");
        // Read as UTC, 13:00 drops only the 12:30 event. Taken as local time, five hours ahead, it
        // would mean 08:00 UTC and drop nothing. The log line shows the time without its half
        // second.
        QTest::newRow("400 time without zone is UTC")
            << 400 << QStringLiteral("entry too far behind, oldest acceptable timestamp is: 2024-05-01T13:00:00.5")
            << QStringList{QStringLiteral("old-2"), QStringLiteral("new-1"), QStringLiteral("during")} << QStringList{QStringLiteral("old-1")}
            << QStringLiteral("Удалено 1 логов старше 2024-05-01T13:00:00Z");
        QTest::newRow("400 other keeps all") << 400 << QStringLiteral("invalid labels") << all << QStringList{}
                                             << failed + QStringLiteral("400) [invalid labels]]");
        // A cut-off that cannot be parsed must not cost any events: the parsing failure is logged
        // and the buffer stays whole.
        QTest::newRow("400 unreadable time keeps all")
            << 400 << QStringLiteral("entry too far behind, oldest acceptable timestamp is: 99-99") << all << QStringList{}
            << QStringLiteral("Ошибка парсинга времени из ошибки Loki: ");
    }

    // Events logged while a push travels stay for the next one, whatever the answer.
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, gone);
        QFETCH(QString, logged);
        Rig rig(m_sim.url());
        m_sim.lokiAnswer(status, body.toStdString());
        // 12:30, 13:30 and 14:30 UTC.
        logger().i(QStringLiteral("old-1"));
        rig.f.clock->advance(std::chrono::hours(1));
        logger().i(QStringLiteral("old-2"));
        rig.f.clock->advance(std::chrono::hours(1));
        logger().i(QStringLiteral("new-1"));

        // The task is held, not awaited, so that a line can be logged after the batch was taken
        // but before the reply is handled. Awaiting it at once would leave no event to tell the
        // batch from the buffer.
        auto push = rig.sender->sendLogs();
        logger().i(QStringLiteral("during"));
        gs::waitFor(std::move(push));

        const Json pushes = m_sim.lokiPushes();
        QCOMPARE(int(pushes.size()), 1);
        const QStringList sent = pushedMessages(pushes[0]);
        for (const char *marker : {"old-1", "old-2", "new-1"})
            QVERIFY2(sent.contains(QString::fromLatin1(marker)), marker);
        QVERIFY(!sent.contains(QStringLiteral("during")));
        for (const QString &marker : kept)
            QVERIFY2(rig.holds(marker), qPrintable(marker + QStringLiteral(" was dropped")));
        for (const QString &marker : gone)
            QVERIFY2(!rig.holds(marker), qPrintable(marker + QStringLiteral(" stayed")));
        // A push that succeeds must leave no failure line at all. For the other answers the whole
        // history is printed when the expected text is absent.
        if (logged.isEmpty())
            QVERIFY(!rig.f.logged(QStringLiteral("Ошибка при отправке логов")));
        else
            QVERIFY2(rig.f.logged(logged), qPrintable(rig.f.messages().join(QLatin1Char('\n'))));
        // A failed push is itself shipped next time.
        QCOMPARE(rig.buffered().filter(QStringLiteral("Ошибка при отправке логов в loki [")).size(), status == 204 ? 0 : 1);
        // The printed lines carry the error text as well as the message, so a password quoted in a
        // push error would show up here.
        for (const auto &event : registry().get<LimitedConsoleOutput>().getCash())
            QVERIFY(!event.lines.join(QLatin1Char('\n')).contains(QLatin1String(kPassword)));
    }

    // Pins the request as the server receives it: headers, label order, timestamp unit and message
    // text.
    void wireForm()
    {
        Rig rig(m_sim.url());
        rig.labels = ServiceLogSender::Labels{QStringLiteral("display-1"), QStringLiteral("T-1"), QStringLiteral("42"), QStringLiteral("ord-7")};
        rig.f.clock->advance(Millis(1234));
        // The time now has a millisecond part, so a timestamp cut to whole seconds would not
        // match. A clock at 1714566601234 ms must go out as the text 1714566601234000000.
        const qint64 msecs = std::chrono::duration_cast<std::chrono::milliseconds>(rig.f.clock->now().time_since_epoch()).count();
        logE(QStringLiteral("Применяем marker"), QStringLiteral("not sent"));
        gs::waitFor(rig.sender->sendLogs());

        const Json pushes = m_sim.lokiPushes();
        QCOMPARE(int(pushes.size()), 1);
        const Json &push = pushes[0];
        // HTTP Basic authorization is the word Basic followed by the Base64 form of user, colon
        // and password.
        QCOMPARE(QString::fromStdString(push["authorization"].get<std::string>()),
                 QStringLiteral("Basic ") + QString::fromLatin1(QByteArray(kUser).append(':').append(kPassword).toBase64()));
        QCOMPARE(push["tenant"].get<std::string>(), std::string("guest-screen"));
        QCOMPARE(push["contentType"].get<std::string>(), std::string("application/json"));
        const Json body = Json::parse(push["body"].get<std::string>());
        // One top-level key and one stream: the labels apply to the whole batch and are not
        // repeated per event.
        QCOMPARE(body.size(), std::size_t(1));
        QCOMPARE(body["streams"].size(), std::size_t(1));
        // Json is the ordered variant, so comparing the dumps checks the order of the labels as
        // well as their values.
        const Json expectedLabels = {{"guest_id", "display-1"}, {"context_terminalID", "T-1"}, {"context_orderNum", "42"}, {"context_orderId", "ord-7"}};
        QCOMPARE(body["streams"][0]["stream"].dump(), expectedLabels.dump());
        const Json &values = body["streams"][0]["values"];
        // Other lines may share the push, so the event is searched for by its text. If it is
        // missing, marker stays null and the array check fails.
        Json marker;
        for (const auto &v : values)
            if (v[1].get<std::string>().find("marker") != std::string::npos)
                marker = v;
        QVERIFY(marker.is_array());
        QCOMPARE(marker.size(), std::size_t(2));
        // Nanoseconds, and the message as the logger took it: caller, no level, no error.
        QCOMPARE(QString::fromStdString(marker[0].get<std::string>()), QString::number(msecs) + QStringLiteral("000000"));
        QCOMPARE(QString::fromStdString(marker[1].get<std::string>()), QStringLiteral("[TstLogSender.wireForm] Применяем marker"));
    }

    // The outer optional tells a missing context from one whose fields are empty.
    void labels_data()
    {
        QTest::addColumn<std::optional<AppContext>>("context");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no context") << std::optional<AppContext>() << QStringLiteral(R"({"guest_id":"g"})");
        QTest::newRow("no order") << std::optional(contextWith(QStringLiteral("T"), std::nullopt))
                                  << QStringLiteral(R"({"guest_id":"g","context_terminalID":"T"})");
        // Empty text counts as absent: the terminal and number labels are left out rather than
        // sent as empty strings, while the order id still goes.
        QTest::newRow("empty terminal, empty number")
            << std::optional(contextWith(QString(), orderWith(QStringLiteral("o"), QString())))
            << QStringLiteral(R"({"guest_id":"g","context_orderId":"o"})");
        QTest::newRow("no number, no id") << std::optional(contextWith(std::nullopt, orderWith(QString(), std::nullopt)))
                                          << QStringLiteral(R"({"guest_id":"g"})");
        QTest::newRow("everything") << std::optional(contextWith(QStringLiteral("T"), orderWith(QStringLiteral("o"), QStringLiteral("7"))))
                                    << QStringLiteral(R"({"guest_id":"g","context_terminalID":"T","context_orderNum":"7","context_orderId":"o"})");
    }

    void labels()
    {
        QFETCH(std::optional<AppContext>, context);
        QFETCH(QString, expected);
        // A null pointer means no context. Otherwise the pointer leads into the fetched optional,
        // which outlives the call.
        const auto labels = ServiceLogSender::labelsOf(QStringLiteral("g"), context ? &*context : nullptr);
        // An empty batch still yields a stream with its labels, so they can be checked with no rig
        // and no push.
        const Json body = ServiceLogSender::pushBody({}, labels);
        QCOMPARE(QString::fromStdString(body["streams"][0]["stream"].dump()), expected);
        QCOMPARE(body["streams"][0]["values"].size(), std::size_t(0));
    }

    void eventsOlderThanADayNeverLeave()
    {
        Rig rig(m_sim.url());
        logger().i(QStringLiteral("stale"));
        // One millisecond past the limit for the first event, while the second is logged at the
        // very moment of sending.
        rig.f.clock->advance(std::chrono::hours(24) + Millis(1));
        logger().i(QStringLiteral("fresh"));
        gs::waitFor(rig.sender->sendLogs());
        const QStringList sent = pushedMessages(m_sim.lokiPushes()[0]);
        QVERIFY(sent.contains(QStringLiteral("fresh")));
        QVERIFY(!sent.contains(QStringLiteral("stale")));
        // The removal notice travels in the same push, so old events are dropped before the batch
        // is gathered.
        QVERIFY(anyEndsWith(sent, QStringLiteral("Удалено старых логов: 1")));
        QVERIFY(!rig.holds(QStringLiteral("stale")));
    }

    // Events are added directly, with no logger or server. The 1002nd addition drops the first
    // event, which leaves 2 to 1002, or 1001 messages.
    void theNewest1001Stay()
    {
        ServiceLogSender sender;
        for (int i = 1; i <= 1002; ++i)
            sender.addLog(LogEvent{LogLevel::Info, QString::number(i), std::nullopt, {}});
        const QStringList messages = sender.bufferedMessages();
        QCOMPARE(messages.size(), 1001);
        QCOMPARE(messages.first(), QStringLiteral("2"));
        QCOMPARE(messages.last(), QStringLiteral("1002"));
    }

    // Long messages (a broker message is logged whole) are held within a
    // text budget, the newest first.
    void longMessagesStayWithinTheirText()
    {
        ServiceLogSender sender;
        // A hundred such messages make about two million characters but far fewer than 1001
        // entries, so the count limit plays no part here.
        const QString big(20000, QLatin1Char('x'));
        for (int i = 1; i <= 100; ++i)
            sender.addLog(LogEvent{LogLevel::Info, QString::number(i) + big, std::nullopt, {}});
        const QStringList messages = sender.bufferedMessages();
        qsizetype text = 0;
        for (const QString &m : messages)
            text += m.size();
        QVERIFY2(text <= ServiceLogSender::kMaxText, qPrintable(QString::number(text)));
        // Guards the other side: the trim must not throw away far more than it needs, and at least
        // 20 messages, some 400,000 characters, remain.
        QVERIFY(messages.size() >= 20);
        QVERIFY(messages.last().startsWith(QStringLiteral("100x")));
        // A message larger than the whole budget pushes out the rest but is itself kept, so the
        // size is one and not zero.
        sender.addLog(LogEvent{LogLevel::Info, QString(ServiceLogSender::kMaxText + 1, QLatin1Char('y')), std::nullopt, {}});
        QCOMPARE(sender.bufferedMessages().size(), 1);
    }

    // Nothing leaves before the home screen's init; then one push every period, measured from the end of the last.
    void pushesEveryFiveMinutesAfterInit()
    {
        Rig rig(m_sim.url());
        logger().i(QStringLiteral("waiting"));
        rig.f.clock->advance(std::chrono::minutes(30));
        // Without init no timer is set, so half an hour of virtual time sends nothing.
        QVERIFY(!rig.sender->isTimerActive());
        QCOMPARE(int(m_sim.lokiPushes().size()), 0);

        rig.sender->init();
        // Stops one millisecond short, to show that the first push comes a full period after init
        // and not at once.
        rig.f.clock->advance(std::chrono::minutes(5) - Millis(1));
        QCOMPARE(int(m_sim.lokiPushes().size()), 0);
        rig.f.clock->advance(Millis(1));
        // The clock is virtual but the request is real, so the result is polled for while the
        // event loop runs.
        QTRY_COMPARE(int(m_sim.lokiPushes().size()), 1);
        // The next timer starts only after the reply has been handled. Advancing the clock before
        // that would spend the time with no timer to fire, and the next push would not come when
        // expected.
        QTRY_VERIFY(rig.sender->isTimerActive());
        QVERIFY(!rig.holds(QStringLiteral("waiting")));

        m_sim.lokiAnswer(500, "down");
        logger().i(QStringLiteral("second"));
        rig.f.clock->advance(std::chrono::minutes(5));
        QTRY_COMPARE(int(m_sim.lokiPushes().size()), 2);
        // Failed pushes plan the next one too.
        QTRY_VERIFY(rig.sender->isTimerActive());
        // The refused event is still buffered, and the third push below, at index 2, must carry it
        // again.
        QVERIFY(rig.holds(QStringLiteral("second")));
        m_sim.lokiAnswer(204);
        rig.f.clock->advance(std::chrono::minutes(5));
        QTRY_COMPARE(int(m_sim.lokiPushes().size()), 3);
        QVERIFY(pushedMessages(m_sim.lokiPushes()[2]).contains(QStringLiteral("second")));
    }

    void noUrlNoPush()
    {
        // The braces matter: with round brackets this line would declare a function named rig
        // instead of a variable.
        Rig rig{QString()};
        logger().i(QStringLiteral("kept here"));
        rig.sender->init();
        QVERIFY(!rig.sender->isTimerActive());
        // A direct call with no address must finish by itself and leave the events buffered.
        gs::waitFor(rig.sender->sendLogs());
        QCOMPARE(int(m_sim.lokiPushes().size()), 0);
        QVERIFY(rig.holds(QStringLiteral("kept here")));
    }

    // A push under way ends with its owner, so no frame waits on a reply for ever.
    void disposeEndsThePushUnderWay()
    {
        Rig rig(m_sim.url());
        // Holds the reply back for three seconds, so the push is still waiting when dispose is
        // called.
        m_sim.delay(3000, "/loki/");
        rig.sender->init();
        // Compared as a difference, since other detached tasks may already be running.
        const int before = gs::detachedInFlight();
        rig.f.clock->advance(std::chrono::minutes(5));
        QCOMPARE(gs::detachedInFlight(), before + 1);
        rig.sender->dispose();
        // Checked with no event loop in between: dispose must end the task before it returns.
        QCOMPARE(gs::detachedInFlight(), before);
        QVERIFY(!rig.sender->isTimerActive());
        // Disposal is final; a later init must not bring the timer back.
        rig.sender->init();
        QVERIFY(!rig.sender->isTimerActive());
        // The delay was set in the shared process and could slow the pushes of later tests.
        m_sim.delay(0, "");
    }

    void fileLoggingFollowsItsPreference_data()
    {
        // A preference never stored is a case of its own, and the test expects it to act like off.
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::newRow("never set") << std::optional<bool>();
        QTest::newRow("off") << std::optional<bool>(false);
        QTest::newRow("on") << std::optional<bool>(true);
    }

    void fileLoggingFollowsItsPreference()
    {
        QFETCH(std::optional<bool>, stored);
        test::Fixture f;
        const QString path = f.dir.filePath(QStringLiteral("logs/app_logs.txt"));
        QDir().mkpath(f.dir.filePath(QStringLiteral("logs")));
        setLogFilePathOverride(path);
        // Both branches call storage() before the task below takes ToolsStorage from the registry.
        if (stored)
            f.storage().putBool(QString::fromLatin1(kKeyCachedLogsInFile), *stored);
        else
            f.storage();
        logger().i(QStringLiteral("before the first frame"));

        bool done = false;
        // The flag is a parameter and not a capture: a coroutine keeps its parameters in its
        // frame, whereas captures live in the lambda object. The local done must outlive the task.
        auto run = [](bool &flag) -> QCoro::Task<void> {
            co_await followLogFilePreference(&registry().get<ToolsStorage>());
            flag = true;
        };
        gs::detach(run(done));
        // The virtual clock moves only here, so the task cannot simply be awaited. Small steps let
        // one wait end before the next begins, up to 50 × 10 = 500 ms.
        for (int i = 0; i < 50 && !done; ++i)
            f.clock->advance(Millis(10));
        QVERIFY(done);
        logger().i(QStringLiteral("after the first frame"));
        const bool on = stored.value_or(false);
        QCOMPARE(registry().isRegistered<LimitedFileOutput>(), on);
        if (on) {
            registry().get<LimitedFileOutput>().flush();
            // The line logged before the file output existed must be there too, so switching it on
            // has to replay the history.
            const QStringList lines = fileLines(path);
            QVERIFY(anyEndsWith(lines, QStringLiteral("[I] after the first frame")));
            QVERIFY(anyEndsWith(lines, QStringLiteral("[I] before the first frame")));
        } else {
            // Off means that the file is not even created.
            QVERIFY(!QFile::exists(path));
        }
        // The override is global and would send a later test's file output to this path.
        setLogFilePathOverride(std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstLogSender)
#include "tst_log_sender.moc"
