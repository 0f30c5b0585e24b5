// Pairing: the payload records, the lookup by code against the simulated
// back end, and the stored pairing.
#include "back_end_fixture.h"

#include "api/request.h"

#include <QUuid>

using namespace gs;

namespace {

// Builds the request without sending it, so a test can attach its own handlers before calling
// send(), as unknownCode does. The lambda holds its own copies of the client and the code and does
// not depend on this function's locals.
std::shared_ptr<Request<RootPayload>> lookup(const QString &code)
{
    auto client = registry().getShared<PayloadsRestClient>();
    // Both default reactions are switched off, so a failure shows only in the details returned by
    // send() and in handlers the test adds.
    return Request<RootPayload>::create([client, code]() { return client->getPayload(code); }, requestOutlets(),
                                        RequestOptions{.isAutoCatchTokenError = false, .isShowDefaultErrors = false});
}

} // namespace

// One simulator process serves the whole class, while each test builds its own fixture. Codes must
// be added after useBackEnd, because that call ends by resetting the simulator.
class TstPairing : public QObject {
    Q_OBJECT

    test::PosSimProcess m_sim;
    // Random for each run: 32 hex digits without braces or dashes. The simulator is started with
    // the same value that goes into the back end configuration, so the two must not be generated
    // separately.
    const QString m_password = QUuid::createUuid().toString(QUuid::Id128);

    void useBackEnd(test::Fixture &f)
    {
        f.storage();
        test::registerBackEnd(test::backEndConfig(m_sim.url(), m_password));
        // The token is fetched before the reset, so its request is not among those a test counts
        // afterwards. In the other order the exact counts of 1 and 0 below would be off.
        gs::waitFor(registry().get<ServiceAuth>().getNewToken(false));
        m_sim.reset();
    }

private Q_SLOTS:
    // Qt Test runs this before the first test and skips the rest if it fails, so no test runs
    // without a started simulator.
    void initTestCase() { QVERIFY(m_sim.start(m_password)); }

    // Each row changes one member of a valid payload, named by a JSON pointer. An empty value
    // removes the member, and an empty pointer leaves the payload as it is. An empty error means
    // that the reading must succeed.
    void payloadReading_data()
    {
        QTest::addColumn<QByteArray>("pointer");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("as given") << QByteArray() << QByteArray() << QString();
        QTest::newRow("seconds as real") << QByteArray("/seconds_left") << QByteArray("12.0") << QString();
        QTest::newRow("no terminal_info") << QByteArray("/payload/terminal_info") << QByteArray()
                                          << QStringLiteral("payload.terminal_info: missing");
        // A null counts as a missing member, with the same message as one that is absent.
        QTest::newRow("group null") << QByteArray("/payload/terminal_info/terminal_group") << QByteArray("null")
                                    << QStringLiteral("payload.terminal_info.terminal_group: missing");
        QTest::newRow("address a number") << QByteArray("/payload/terminal_info/restaurant/address") << QByteArray("7")
                                          << QStringLiteral("payload.terminal_info.restaurant.address: not a string");
        QTest::newRow("no component") << QByteArray("/payload/connection/component_name") << QByteArray()
                                      << QStringLiteral("payload.connection.component_name: missing");
        QTest::newRow("seconds a text") << QByteArray("/seconds_left") << QByteArray("\"5\"") << QStringLiteral("seconds_left: not a number");
        // The two ids become request path segments.
        const QByteArray terminal("/payload/connection/terminal_id");
        const QString pathChange = QStringLiteral(", which would change the request path");
        QTest::newRow("terminal id empty") << terminal << QByteArray("\"\"") << QStringLiteral("payload.connection.terminal_id: empty");
        // Blanks alone count as empty, so this row expects the same message as the one above.
        QTest::newRow("terminal id blank") << terminal << QByteArray("\"  \"") << QStringLiteral("payload.connection.terminal_id: empty");
        QTest::newRow("terminal id a/b") << terminal << QByteArray("\"a/b\"")
                                         << QStringLiteral("payload.connection.terminal_id: holds \"/\"") + pathChange;
        // Two levels of escaping: the C++ literal yields the JSON text "a\\b", which decodes to a,
        // one backslash, b.
        QTest::newRow("terminal id with a backslash") << terminal << QByteArray("\"a\\\\b\"")
                                                      << QStringLiteral("payload.connection.terminal_id: holds \"\\\"") + pathChange;
        // Two dots are refused even inside a longer id, not only when they are the whole segment.
        QTest::newRow("terminal id climbing") << terminal << QByteArray("\"x..y\"")
                                              << QStringLiteral("payload.connection.terminal_id: holds \"..\"") + pathChange;
        QTest::newRow("terminal id with a control character") << terminal << QByteArray("\"T\\u0007\"")
                                                              << QStringLiteral("payload.connection.terminal_id: holds a control character");
        QTest::newRow("component empty") << QByteArray("/payload/connection/component_name") << QByteArray("\"\"")
                                         << QStringLiteral("payload.connection.component_name: empty");
        // Single dots, dashes, underscores and an inner blank are accepted, so the id check must
        // not be narrowed to letters and digits.
        QTest::newRow("terminal id with dots and dashes") << terminal << QByteArray("\"T-1.2_3 a\"") << QString();
    }

    // Every member is required; what is read is written back the same, in order.
    void payloadReading()
    {
        QFETCH(QByteArray, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QString, error);
        const Json json = test::changedMember(test::rootPayloadJson(QStringLiteral("T-1"), 30), pointer, value);
        try {
            const RootPayload payload = RootPayload::fromJson(json);
            // Reached only when reading succeeded, so a row that expects an error fails here. The
            // opposite case, an unexpected exception, fails in the catch below, where its message
            // is compared with an empty string.
            QVERIFY2(error.isEmpty(), "expected a failure");
            // The real 12.0 is read as the integer 12 and written back as 12, so the two dumps
            // would differ. This row compares the number instead.
            if (pointer == "/seconds_left")
                QCOMPARE(payload.seconds_left, 12);
            else
                QCOMPARE(payload.toJson().dump(), json.dump());
            // Reading the written form again must give an equal record; this also covers the row
            // whose dumps are not compared.
            QCOMPARE(RootPayload::fromJson(payload.toJson()), payload);
        } catch (const JsonDecodeError &e) {
            QCOMPARE(e.toString(), error);
        }
    }

    void codeAsOneSegment_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("target");
        QTest::newRow("digits") << QStringLiteral("123456") << QStringLiteral("/api/v1/payload/123456");
        QTest::newRow("slash and query") << QStringLiteral("A/B?C") << QStringLiteral("/api/v1/payload/A%2FB%3FC");
        // Dots need no encoding in a URL, but the slash does. As %2F it no longer separates, so
        // "..%2Fx" stays one segment and climbs nowhere.
        QTest::newRow("climbing") << QStringLiteral("../x") << QStringLiteral("/api/v1/payload/..%2Fx");
        // The percent sign is itself encoded, as %25; otherwise "5% #1" could not be decoded back
        // to what was typed.
        QTest::newRow("percent, hash, blank") << QStringLiteral("5% #1") << QStringLiteral("/api/v1/payload/5%25%20%231");
        QTest::newRow("ampersand, plus") << QStringLiteral("a&b=c+d") << QStringLiteral("/api/v1/payload/a%26b%3Dc%2Bd");
        // Each letter is two bytes in UTF-8 and each byte is encoded on its own, so three letters
        // give six escapes.
        QTest::newRow("Cyrillic") << QStringLiteral("Код") << QStringLiteral("/api/v1/payload/%D0%9A%D0%BE%D0%B4");
    }

    // Whatever is typed reaches the service as the one segment after the prefix.
    void codeAsOneSegment()
    {
        QFETCH(QString, code);
        QFETCH(QString, target);
        test::Fixture f;
        useBackEnd(f);
        // The code's own terminal, named so that its id is one path segment too.
        const QString terminalId = QStringLiteral("T-") + QString::fromLatin1(code.toUtf8().toHex());
        m_sim.addCodes(Json{{code.toStdString(), test::rootPayloadJson(terminalId)}});
        const auto details = gs::waitFor(lookup(code)->send());
        QVERIFY(details.data);
        // The id is derived from the code, for example "../x" gives T-2e2e2f78, so a match shows
        // that the answer belongs to this very code.
        QCOMPARE(details.data->payload.connection.terminal_id, terminalId);
        const auto requests = m_sim.requests();
        // Also guards the next line: a failed comparison leaves the test before requests[0] is
        // read.
        QCOMPARE(int(requests.size()), 1);
        QCOMPARE(QString::fromStdString(requests[0]["target"].get<std::string>()), target);
    }

    void unknownCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("requestsSent");
        QTest::newRow("not issued") << QStringLiteral("999999") << 1;
        // No URL can carry these as a segment: answered without a request.
        QTest::newRow("empty") << QString() << 0;
        // Encoding cannot help here: a dot written as %2E is equivalent to a plain one, and URL
        // handling resolves "." and ".." as path steps.
        QTest::newRow("dot") << QStringLiteral(".") << 0;
        QTest::newRow("dot dot") << QStringLiteral("..") << 0;
    }

    // An unknown code is a 404 that only the dialog's own handler sees.
    void unknownCode()
    {
        QFETCH(QString, code);
        QFETCH(int, requestsSent);
        test::Fixture f;
        useBackEnd(f);
        auto request = lookup(code);
        int wrongCode = 0;
        // Attached before send(), and the counter it refers to outlives the wait below.
        request->onErrorApi([&wrongCode](const RequestException &) { ++wrongCode; });
        const auto details = gs::waitFor(request->send());
        QVERIFY(details.requestException);
        // Holds for the rows without a request too: the caller gets the same 404 whether or not
        // the simulator was asked.
        QCOMPARE(details.requestException->response().statusCode, 404);
        QCOMPARE(wrongCode, 1);
        QCOMPARE(int(m_sim.requests().size()), requestsSent);
        QVERIFY(!registry().get<ServicePayloads>().data());
    }

    // An answer of the wrong shape is treated like no answer; nothing is stored.
    void answerOfWrongShape()
    {
        test::Fixture f;
        useBackEnd(f);
        Json broken = test::rootPayloadJson(QStringLiteral("T-2"));
        broken["payload"].erase("terminal_info");
        m_sim.addCodes(Json{{"777", broken}});
        const auto details = gs::waitFor(lookup(QStringLiteral("777"))->send());
        // The simulator did answer, yet the failure is expected as a network error, whose text
        // carries the decoder's message with the member's path.
        QVERIFY(details.networkError);
        QVERIFY2(details.networkError->text.contains(QStringLiteral("payload.terminal_info: missing")), qPrintable(details.networkError->text));
        QVERIFY(!registry().get<ServicePayloads>().data());
    }

    void storedPairingUnusable_data()
    {
        QTest::addColumn<QString>("terminalId");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty, from an older version") << QString() << QStringLiteral("payload.connection.terminal_id: empty");
        QTest::newRow("a path") << QStringLiteral("T/1") << QStringLiteral("payload.connection.terminal_id: holds \"/\", which would change the request path");
    }

    // A stored pairing whose terminal id would address every request wrongly
    // counts as none: the display starts unpaired, and the value is gone.
    void storedPairingUnusable()
    {
        QFETCH(QString, terminalId);
        QFETCH(QString, reason);
        test::Fixture f;
        Json stored = test::rootPayloadJson(QStringLiteral("T-5"), 60);
        // Set in the JSON itself, since RootPayload::fromJson would refuse such an id and no
        // record could be built to store.
        stored["payload"]["connection"]["terminal_id"] = terminalId.toStdString();
        const QString key = QString::fromLatin1(ServicePayloads::keyPayload);
        f.storage().putString(key, QString::fromStdString(stored.dump()));
        // A separate instance over the same storage, with init() called by hand after the bad
        // value is in place, so that init() is what meets it.
        ServicePayloads payloads(registeredStorage());
        payloads.init();
        QVERIFY(!payloads.data());
        QVERIFY(!f.storage().getStringNullable(key));
        const QString line = QStringLiteral("[StoredJson.load] Stored value of ") + key + QStringLiteral(" cannot be decoded and is removed");
        // The history is searched rather than the plain messages because its entries keep the
        // error apart from the message, and the reason is checked there.
        const auto history = registry().get<LimitedConsoleOutput>().getCash();
        const auto it = std::find_if(history.begin(), history.end(), [&line](const auto &e) { return e.origin.message == line; });
        // Must come before the next comparison, which dereferences the iterator.
        QVERIFY(it != history.end());
        QCOMPARE(it->origin.error, std::optional<QString>(reason));
    }

    // The pairing survives a restart; clearing it removes the stored value.
    void storedPairing()
    {
        test::Fixture f;
        f.storage();
        // The simulator is not used here: the address only fills the configuration, and no token
        // is fetched.
        test::registerBackEnd(test::backEndConfig(QStringLiteral("http://127.0.0.1:1"), m_password));
        const RootPayload payload = RootPayload::fromJson(test::rootPayloadJson(QStringLiteral("T-5"), 60));
        registry().get<ServicePayloads>().setData(payload);
        QVERIFY(f.messages().contains(QStringLiteral("[ServicePayloads.setData] Вызван ") + QString::fromStdString(payload.toJson().dump())));

        // Stands for the restart: the new instance shares nothing with the first but the storage,
        // so its data can only come from there.
        ServicePayloads restarted(registeredStorage());
        restarted.init();
        QCOMPARE(restarted.data(), std::optional<RootPayload>(payload));
        // Clearing the token clears the pairing with it.
        registry().get<ServiceAuth>().clearApp();
        QVERIFY(f.messages().contains(QStringLiteral("[ServicePayloads.setData] Вызван null")));
        // The key itself must be gone; a stored "null" would not pass.
        QVERIFY(!f.storage().getStringNullable(QString::fromLatin1(ServicePayloads::keyPayload)));
        ServicePayloads afterClear(registeredStorage());
        afterClear.init();
        QVERIFY(!afterClear.data());
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstPairing)
#include "tst_pairing.moc"
