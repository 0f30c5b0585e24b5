// Acceptance, ordering and application of broker messages.
#include "rabbit_links.h"
#include "http_test_server.h"
#include "test_support.h"

#include "input_limits.h"
#include "models/rabbit.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_rabbit.h"

#include <QDateTime>

using namespace gs;

namespace {

// The id the display link reports. A message is taken only when its terminal_id equals it; the
// "other display" row shows the mismatch being ignored.
const QString kDisplay = QStringLiteral("6f1c2f0e-0000-4000-8000-000000000001");
// The POS terminal the rig is paired with, matched against terminalId inside the payload, not
// against terminal_id of the task.
const QString kTerminal = QStringLiteral("pos-terminal-7");

QByteArray message(const QString &method, const Json &data)
{
    return QByteArray::fromStdString(Json{{"method", method.toStdString()}, {"data", data}}.dump());
}

// With the defaults this is a task the rig accepts, so a test passes only the argument that breaks
// one check. An empty createdAt leaves created_at out altogether, which is a case of its own in
// the ordering tests.
Json task(const QString &createdAt = {}, const QString &contextTerminal = kTerminal, const QString &taskMethod = "gs_update_context",
          const QString &terminal = kDisplay, const QString &key = "virur-iziriv-idu", const QString &orderId = "o-1")
{
    Json payload = {{"terminalId", contextTerminal.toStdString()}, {"currentPosScreen", "OrderScreen"}, {"orderOpened", true},
                    {"order", {{"id", orderId.toStdString()}, {"number", "12"}, {"status", "New"}}}};
    // Null, not empty: a null QString drops terminalId from the payload, while an empty text would
    // stay in it as "".
    if (contextTerminal.isNull())
        payload.erase("terminalId");
    Json data = {{"id", "t1"}, {"terminal_id", terminal.toStdString()}, {"component_key", key.toStdString()},
                 {"relative_expiration", 60}, {"method", taskMethod.toStdString()}, {"payload", payload}};
    if (!createdAt.isEmpty())
        data["created_at"] = createdAt.toStdString();
    return data;
}

// Local time of the virtual clock plus an offset, as ISO text without zone.
QString at(const test::Fixture &f, int offsetSeconds)
{
    // Cut to whole milliseconds, the precision of the text below. Both ends of an interval are cut
    // alike, so offsets between two messages stay exact.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(f.clock->now().time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms + offsetSeconds * 1000LL).toString(Qt::ISODateWithMs);
}

// A ServiceRabbit wired to the fixture's registry. The fixture is declared first, so it is built
// before the service and destroyed after it. The links capture this, so a Rig must stay where it
// was built and not be copied.
struct Rig {
    test::Fixture f;
    ServiceRabbit rabbit;
    // Read through the link at each call, so a test can unpair the display after construction by
    // resetting it.
    std::optional<QString> paired = kTerminal;
    // Collects what the service hands to updateConfig, in order of arrival; nothing is applied
    // anywhere else.
    QList<Json> configs;

    Rig()
    {
        registry().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(contextChangeAnnouncer()); });
        registry().registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(diagnosticsLinks()); });
        rabbit.setLinks(test::registryLinks({.displayId = [] { return kDisplay; }, .pairedTerminalId = [this] { return paired; }, .updateConfig = [this](const Json &d) { configs << d; }}));
    }
    // Empty both when there is no context and when the context has no order, so an empty result
    // means that no order got through.
    QString shownOrder() const
    {
        auto c = registry().get<ServiceAppContext>().context();
        return c && c->order ? c->order->id : QString();
    }
    QString summary() const { return registry().get<ServiceConnectionHealth>().windowSummary(); }
};

} // namespace

// Each slot that sends messages builds its own Rig, so the creation time mark, the counters and
// the shown order start fresh for every data row.
class TstRabbitMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row departs from an acceptable message in one respect and names the reason that must be
    // counted for it.
    void ignoredMessages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("reason");
        QTest::newRow("other display") << message("create_task", task({}, kTerminal, "gs_update_context", "someone-else")) << true
                                       << "несовпадение_terminal_или_component";
        QTest::newRow("other component") << message("create_task", task({}, kTerminal, "gs_update_context", kDisplay, "other")) << true
                                         << "несовпадение_terminal_или_component";
        // An envelope method the service doesn't know is counted under the same reason as a wrong
        // address, not under the unsupported method reason, which is for the method inside the
        // task.
        QTest::newRow("unknown envelope method") << message("ping", {{"x", 1}}) << true << "несовпадение_terminal_или_component";
        QTest::newRow("other task method") << message("create_task", task({}, kTerminal, "something_else")) << true
                                           << "неподдерживаемый_метод";
        QTest::newRow("other POS terminal") << message("create_task", task({}, "pos-terminal-8")) << true << "несовпадение_payload_terminal";
        // A context that names no terminal is treated like one for a foreign terminal, even though
        // the display is paired.
        QTest::newRow("context without terminal") << message("create_task", task({}, QString())) << true << "несовпадение_payload_terminal";
        // The context names the usual terminal, but without a pairing there is nothing for it to
        // match, so it is ignored too.
        QTest::newRow("not paired") << message("create_task", task()) << false << "несовпадение_payload_terminal";
    }

    void ignoredMessages()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, paired);
        QFETCH(QString, reason);
        Rig rig;
        if (!paired)
            rig.paired.reset();
        rig.rabbit.onMessage(body);
        QCOMPARE(rig.shownOrder(), QString());
        // The closing bracket pins the count to exactly 1 and makes this reason the last in the
        // list; ":1" alone would also match 10 or 12.
        QVERIFY2(rig.summary().contains(reason + QStringLiteral(":1]")), qPrintable(rig.summary()));
    }

    // Offsets are seconds from a clock that stands still in this test. Each accepted message sets
    // the mark the next one is measured against; a refused one leaves it alone.
    void orderingByCreationTime()
    {
        Rig rig;
        // Returns the order shown afterwards, so a refused message yields the previous order id.
        auto send = [&rig](int offset, const QString &order) {
            rig.rabbit.onMessage(message("create_task", task(at(rig.f, offset), kTerminal, "gs_update_context", kDisplay, "virur-iziriv-idu", order)));
            return rig.shownOrder();
        };
        QCOMPARE(send(0, "a"), QString("a"));
        QCOMPARE(send(-5, "b"), QString("b")); // slightly unsorted, moves the mark back
        QVERIFY(rig.f.logged("Принимаем слегка несортированное сообщение"));
        QVERIFY(rig.f.logged("deltaMs[5000]"));
        QCOMPARE(send(-14, "c"), QString("c")); // 9 s behind the moved-back mark
        QCOMPARE(send(-35, "d"), QString("c")); // 21 s behind: old
        QVERIFY(rig.summary().contains(QStringLiteral("старое_сообщение:1")));
        // 360 s ahead of the clock is over the 300 s allowed, so "c" stays on screen.
        QCOMPARE(send(6 * 60, "f"), QString("c"));
        QVERIFY(rig.summary().contains(QStringLiteral("createdAt_из_будущего:1")));
        // 240 s ahead is within the limit, and the mark moves forward to +240 s.
        QCOMPARE(send(4 * 60, "g"), QString("g"));
        // Without a creation time the mark is cleared, so anything not in the future goes.
        rig.rabbit.onMessage(message("create_task", task({}, kTerminal, "gs_update_context", kDisplay, "virur-iziriv-idu", "h")));
        QCOMPARE(rig.shownOrder(), QString("h"));
        QVERIFY(rig.f.logged("Применяем контекст без createdAt"));
        // Against the mark left by "g" this would lag 3840 s and be refused. It passes because "h"
        // cleared the mark: age is judged against the mark, not against the clock.
        QCOMPARE(send(-3600, "i"), QString("i"));
    }

    void lagOfExactlyTenSecondsIsAccepted()
    {
        Rig rig;
        auto send = [&rig](int offset, const QString &order) {
            rig.rabbit.onMessage(message("create_task", task(at(rig.f, offset), kTerminal, "gs_update_context", kDisplay, "virur-iziriv-idu", order)));
            return rig.shownOrder();
        };
        QCOMPARE(send(0, "a"), QString("a"));
        QCOMPARE(send(-10, "b"), QString("b"));
        // The mark is now at -10 s, set by "b", so this lags 11 s and is refused.
        QCOMPARE(send(-21, "c"), QString("b"));
    }

    // Creation times at the calendar's edges and a microsecond either side of
    // the limits, each after a current message: the outcome, the reason
    // counted, and the next real message unharmed.
    void calendarEdgesAndLimits_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("counted");
        // Microseconds relative to the current message (and the clock); empty: a literal text.
        QTest::addColumn<qint64>("offsetUs");
        // Valid as a date, so it has to reach the ordering check and be counted as old, not as a
        // decode failure.
        QTest::newRow("year 0001") << "0001-01-01T00:00:00Z" << false << "старое_сообщение:1" << qint64(0);
        QTest::newRow("year 9999") << "9999-01-01T00:00:00Z" << false << "createdAt_из_будущего:1" << qint64(0);
        QTest::newRow("last microsecond of 9999") << "9999-12-31T23:59:59.999999Z" << false << "createdAt_из_будущего:1" << qint64(0);
        // A year of more than four digits fails to decode, so it is counted there and not among
        // the ignored reasons.
        QTest::newRow("extended year") << "+275000-01-01T00:00:00Z" << false << "ошибкиДекодированияRabbit[1]" << qint64(0);
        // Exactly 300 s ahead is still accepted; the dash stands for an empty list of ignored
        // reasons. The next row, one microsecond later, is refused.
        QTest::newRow("300 s ahead") << QString() << true << "игнорыПоПричинам[-]" << qint64(300000000);
        QTest::newRow("300 s + 1 µs ahead") << QString() << false << "createdAt_из_будущего:1" << qint64(300000001);
        QTest::newRow("lag of 10 s") << QString() << true << "игнорыПоПричинам[-]" << qint64(-10000000);
        QTest::newRow("lag of 10 s + 1 µs") << QString() << false << "старое_сообщение:1" << qint64(-10000001);
    }

    void calendarEdgesAndLimits()
    {
        QFETCH(QString, createdAt);
        QFETCH(bool, applied);
        QFETCH(QString, counted);
        QFETCH(qint64, offsetUs);
        Rig rig;
        // Kept as MessageTime and not through at(), whose milliseconds would lose the single
        // microsecond that separates the rows.
        const MessageTime now = toMessageTime(rig.f.clock->now());
        const auto send = [&rig](const QString &created, const QString &order) {
            rig.rabbit.onMessage(message("create_task", task(created, kTerminal, "gs_update_context", kDisplay, "virur-iziriv-idu", order)));
            return rig.shownOrder();
        };
        // Sets the mark to now, which the lag rows are measured from.
        QCOMPARE(send(isoDateTimeText(now), "current"), QString("current"));
        const QString edge = createdAt.isEmpty() ? isoDateTimeText(now + std::chrono::microseconds(offsetUs)) : createdAt;
        QCOMPARE(send(edge, "edge"), applied ? QString("edge") : QString("current"));
        QVERIFY2(rig.summary().contains(counted), qPrintable(rig.summary()));
        // The next real message goes through: a second after the current one, or
        // a second before an edge that was applied ahead of the clock.
        const MessageTime next = applied && offsetUs > 0 ? now + std::chrono::microseconds(offsetUs) - std::chrono::seconds(1)
                                                         : now + std::chrono::seconds(1);
        // For the row 300 s ahead, next is +299 s: 1 s behind the mark and within the limit ahead
        // of the clock. For the applied lag row the mark is at -10 s and next is +1 s. For a
        // refused edge the mark is still now.
        QCOMPARE(send(isoDateTimeText(next), "next"), QString("next"));
        // The mark must equal the last applied time to the microsecond, also when that moved it
        // backwards, as from +300 s to +299 s.
        QVERIFY(rig.rabbit.lastCreatedAt() == next);
    }

    // A mark that was acceptable when stored can end up beyond the 300 s limit once the clock is
    // set back. It must then be dropped, or every current message would look old.
    void markFromTheFutureIsReset()
    {
        Rig rig;
        rig.rabbit.onMessage(message("create_task", task(at(rig.f, 200), kTerminal, "gs_update_context", kDisplay, "virur-iziriv-idu", "a")));
        QCOMPARE(rig.shownOrder(), QString("a"));
        // The clock is set back by 10 minutes: the stored mark now lies too far ahead.
        const VirtualClock *c = rig.f.clock.get();
        // The mark was 200 s ahead of the old clock, so it is 800 s ahead of this one.
        auto back = std::make_shared<VirtualClock>(c->now() - std::chrono::minutes(10));
        // Replaces only the registered clock. The fixture still holds the old one, so at() would
        // give times of the old clock; the next message therefore computes its time from back.
        registry().registerSingleton<Clock>(back);
        // 60 s before the new clock is 860 s behind the stored mark, so it would be refused as old
        // if the mark were kept.
        rig.rabbit.onMessage(message("create_task", task(QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(back->now().time_since_epoch()).count() - 60000).toString(Qt::ISODateWithMs),
                                                        kTerminal, "gs_update_context", kDisplay, "virur-iziriv-idu", "b")));
        QVERIFY(rig.f.logged("Сброс некорректного prevCreatedAt из будущего"));
        QCOMPARE(rig.shownOrder(), QString("b"));
    }

    // The rows fail at different depths: the JSON text, the envelope, the task, its payload and a
    // configuration change. All must end in the same log line and the same counter.
    void decodeFailuresKeepTheContext_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << QByteArray("{nope");
        QTest::newRow("not an object") << QByteArray("[1]");
        QTest::newRow("bad created_at") << message("create_task", task("yesterday"));
        // Addressed to this display and component, so the missing payload can't be passed over as
        // a message for someone else.
        QTest::newRow("no payload") << message("create_task", Json{{"terminal_id", kDisplay.toStdString()}, {"component_key", "virur-iziriv-idu"}});
        // The lambda is called on the spot, because a single field deep in an otherwise valid task
        // has to be changed.
        QTest::newRow("bad rounding rule") << [] {
            Json t = task();
            t["payload"]["roundingRule"] = "sideways";
            return message("create_task", t);
        }();
        QTest::newRow("missing method") << QByteArray(R"({"data":{}})");
        // A configuration change names its component in "key", not "component_key", and carries
        // the settings in a nested "data".
        QTest::newRow("mistyped update_config")
            << message("update_config", Json{{"terminal_id", kDisplay.toStdString()}, {"key", "virur-iziriv-idu"},
                                             {"data", {{"session_timeout_minutes", "soon"}}}});
    }

    void decodeFailuresKeepTheContext()
    {
        QFETCH(QByteArray, body);
        Rig rig;
        // Puts an order on screen first, so the test can tell a context that was kept from one
        // that was never set.
        rig.rabbit.onMessage(message("create_task", task({}, kTerminal, "gs_update_context", kDisplay, "virur-iziriv-idu", "kept")));
        rig.rabbit.onMessage(body);
        QCOMPARE(rig.shownOrder(), QString("kept"));
        QVERIFY(rig.f.logged("Failed decode payload ["));
        QVERIFY2(rig.summary().contains(QStringLiteral("ошибкиДекодированияRabbit[1]")), qPrintable(rig.summary()));
    }

    // Bodies a hostile publisher can send: each is refused or fails to
    // decode without walking what it chose, the screen keeps its order, and
    // no log line carries more than a bounded part of the body.
    void hostileBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("counter");
        // Two separate counters: refused bodies are turned away by a limit on size, depth or
        // width, failed ones get past the limits and then don't decode.
        const QByteArray refused = QByteArrayLiteral("отклоненныеСообщенияRabbit[1]");
        const QByteArray failed = QByteArrayLiteral("ошибкиДекодированияRabbit[1]");
        // 100000 bytes in all, far below the size limit, so it is the depth that must stop it.
        QTest::newRow("arrays 50000 deep") << (QByteArray(50000, '[') + QByteArray(50000, ']')) << "Message refused: nested over 128 levels"
                                           << QString::fromUtf8(refused);
        QTest::newRow("objects 50000 deep in the payload") << [] {
            QByteArray b = message("create_task", task());
            // The innermost object has no value, so the text isn't valid JSON either. The expected
            // line still names the depth, so the nesting has to be noticed before the syntax
            // error.
            const QByteArray deep = QByteArray().append(QByteArray("{\"a\":").repeated(50000)).append(QByteArray(50000, '}'));
            // Put in front of "order" to land inside the payload, below the envelope and the task.
            // The closing quote in the pattern keeps it from matching "orderOpened".
            return b.replace("\"order\":", "\"x\":" + deep + ",\"order\":");
        }() << "Message refused: nested over 128 levels" << QString::fromUtf8(refused);
        // One byte over the limit of 4194304.
        QTest::newRow("over the size limit") << QByteArray(kMaxBrokerBodyBytes + 1, ' ') << "Message too large: 4194305 bytes"
                                             << QString::fromUtf8(refused);
        // 2 MB fits the size limit, so the body is parsed and fails on the type. The offending
        // text must not reach the log in full.
        QTest::newRow("a 2 MB text where a boolean belongs") << [] {
            Json t = task();
            t["payload"]["orderOpened"] = std::string(2 * 1024 * 1024, 'x');
            return message("create_task", t);
        }() << "Failed decode payload [" << QString::fromUtf8(failed);
        // Builds a flat object with the given number of filler members, then method and data, so
        // the total is members + 2.
        const auto wide = [](int members) {
            QByteArray b = "{";
            for (int i = 0; i < members; ++i)
                b += "\"k" + QByteArray::number(i) + "\":0,";
            return b + "\"method\":\"ping\",\"data\":{}}";
        };
        // About 3.5 MB, still under the size limit, so the member count is what refuses it.
        QTest::newRow("an object of 300000 members") << wide(300000) << "Message refused: an object of over 10000 members"
                                                     << QString::fromUtf8(refused);
        // 9002 members with the last two, under the 10000 allowed. The body is decoded and then
        // ignored as an unknown method, which shows that the width limit doesn't catch it.
        QTest::newRow("an object of 9000 members") << wide(9000) << "Received " << QStringLiteral("несовпадение_terminal_или_component:1");
    }

    void hostileBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        QFETCH(QString, counter);
        Rig rig;
        rig.rabbit.onMessage(message("create_task", task({}, kTerminal, "gs_update_context", kDisplay, "virur-iziriv-idu", "kept")));
        rig.rabbit.onMessage(body);
        QCOMPARE(rig.shownOrder(), QString("kept"));
        QVERIFY2(rig.f.logged(line), qPrintable(line));
        QVERIFY2(rig.summary().contains(counter), qPrintable(rig.summary()));
        // The extra 1000 characters leave room for the line's own text around the quoted part of
        // the body.
        for (const QString &m : rig.f.messages())
            QVERIFY2(m.size() < kMaxLoggedBodyChars + 1000, qPrintable(m.left(200)));
        // The valid context after it is applied.
        rig.rabbit.onMessage(message("create_task", task({}, kTerminal, "gs_update_context", kDisplay, "virur-iziriv-idu", "next")));
        QCOMPARE(rig.shownOrder(), QString("next"));
    }

    // Configuration changes carry no created_at and aren't compared with earlier ones, so even an
    // identical repeat is applied again.
    void configUpdatesSkipOrdering()
    {
        Rig rig;
        const Json data = {{"terminal_id", kDisplay.toStdString()}, {"key", "virur-iziriv-idu"}, {"data", {{"settings_pin", "1234"}}}};
        rig.rabbit.onMessage(message("update_config", data));
        rig.rabbit.onMessage(message("update_config", data));
        QCOMPARE(rig.configs.size(), 2);
        // The link gets the inner "data" object alone, without the address fields around it.
        QVERIFY(rig.configs[0]["settings_pin"] == "1234");
    }

    // The settings PIN of a configuration change is masked in the "Received"
    // line, in the decode failure line and in the error report, whether the
    // change reads or not.
    void settingsPinNeverShown()
    {
        Rig rig;
        test::HttpTestServer sink;
        // The handler is set before the server starts; it keeps the body of each report for the
        // checks at the end.
        sink.server.Post(R"(/api/1/envelope/)", [&sink](const httplib::Request &req, httplib::Response &) { sink.record(req.body); });
        sink.start();
        ErrorReporterOptions options;
        // Built only after start(), when the port is known.
        options.dsn = QStringLiteral("http://public@127.0.0.1:%1/1").arg(sink.port());
        registry().get<ErrorReporter>().init(options);

        const auto config = [](Json data) {
            return message("update_config", Json{{"terminal_id", kDisplay.toStdString()}, {"key", "virur-iziriv-idu"}, {"data", data}});
        };
        rig.rabbit.onMessage(config({{"settings_pin", "8642"}}));
        QCOMPARE(rig.configs.size(), 1);
        // Mistyped: a number where a text belongs; counted, reported, not applied.
        rig.rabbit.onMessage(config({{"settings_pin", 97531}}));
        QCOMPARE(rig.configs.size(), 1);
        QVERIFY2(rig.summary().contains(QStringLiteral("ошибкиДекодированияRabbit[1]")), qPrintable(rig.summary()));
        QVERIFY(rig.f.logged("Failed decode payload ["));
        // The report arrives asynchronously, so this waits for it. Without the wait the loop over
        // the bodies could run on an empty list and prove nothing.
        QTRY_COMPARE(sink.bodies().size(), std::size_t(1));
        // Both messages must have been logged as received; otherwise the search for the PINs below
        // could pass just because the lines are absent.
        QCOMPARE(rig.f.messages().filter(QStringLiteral("Received ")).size(), 2);
        for (const QString &m : rig.f.messages())
            QVERIFY2(!m.contains("8642") && !m.contains("97531"), qPrintable(m));
        for (const QByteArray &body : sink.bodies())
            QVERIFY2(!body.contains("8642") && !body.contains("97531"), body.constData());
    }

    void envelopeRoundTrip()
    {
        const Json data = task("2024-05-01T12:00:00.123456Z");
        const RabbitMessage m = RabbitMessage::fromJson(Json{{"method", "create_task"}, {"data", data}});
        QVERIFY(m.isGsUpdateContext());
        const Json back = m.toJson();
        // All six fractional digits and the Z have to survive reading and writing.
        QCOMPARE(QString::fromStdString(back["data"]["created_at"].get<std::string>()), QStringLiteral("2024-05-01T12:00:00.123456Z"));
        std::vector<std::string> keys;
        for (auto it = back["data"].begin(); it != back["data"].end(); ++it)
            keys.push_back(it.key());
        // The order of the keys is checked as well as their names. An object sorted by key would
        // start with component_key.
        QCOMPARE(keys, (std::vector<std::string>{"id", "terminal_id", "component_key", "relative_expiration", "method", "payload", "created_at"}));
    }

    void isoDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("zulu micro") << "2024-05-01T12:00:00.123456Z" << true;
        QTest::newRow("offset") << "2024-05-01T15:00:00+03:00" << true;
        // A space in place of the T and a missing zone are both accepted.
        QTest::newRow("local") << "2024-05-01 12:00:00" << true;
        QTest::newRow("date only") << "2024-05-01" << false;
        QTest::newRow("garbage") << "soon" << false;
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z" << false;
    }

    void isoDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(parseIsoDateTime(text).has_value(), valid);
        // Being valid isn't enough for a text with an offset: 15:00 at +03:00 must be the same
        // instant as 12:00 UTC.
        if (text == QLatin1String("2024-05-01T15:00:00+03:00"))
            QVERIFY(*parseIsoDateTime(text) == *parseIsoDateTime("2024-05-01T12:00:00Z"));
    }

    // Needs neither the context nor the health service, so it uses a bare fixture and only the
    // displayId link.
    void connectionSettings()
    {
        test::Fixture f;
        ServiceRabbit rabbit;
        rabbit.setLinks(test::registryLinks({.displayId = [] { return kDisplay; }}));
        RabbitMQConfig c{"u", "p", "/v", "broker.local", "abc"};
        const AmqpSettings s = rabbit.settingsFor(c);
        // The configuration gives no port, so this is the default; a port given as text replaces
        // it further down.
        QCOMPARE(s.port, 5672);
        QCOMPARE(s.heartbeatSeconds, 5);
        QCOMPARE(s.maxFrameSize, 4096);
        // Eight letters or digits come before the component key. Only their form is checked, not
        // their value.
        QVERIFY(QRegularExpression("^[A-Za-z0-9]{8}_virur-iziriv-idu$").match(s.connectionName).hasMatch());
        c.port = "5673";
        QCOMPARE(rabbit.settingsFor(c).port, 5673);
        QCOMPARE(rabbit.exchangeName(), kDisplay + "-virur-iziriv-idu");
    }
};

// Runs without a GUI but with a core application, whose event loop the waiting check on the error
// report relies on.
QTEST_GUILESS_MAIN(TstRabbitMessages)
#include "tst_rabbit_messages.moc"
