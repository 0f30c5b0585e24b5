// Deployment settings and the start-up sequence.
#include "test_support.h"

#include "app.h"
#include "async.h"
#include "config/config.h"
#include "config/deployment_settings.h"
#include "services/service_app_context.h"
#include "support/app/support_di.h"
#include "support/app/tools_device.h"

using namespace gs;

// Runs the settings reader and the App start-up steps against fixed input and checks results,
// error texts and log lines. The settings tests work on plain values; the payload and init tests
// first build a test::Fixture and read its captured log and virtual clock. A method ending in
// _data fills a table, and Qt Test runs the method of the same name once for each row. Environment
// variables, the unhandled-error hook and the Qt message handler belong to the whole process, so a
// test that sets or replaces them puts them back at its end.
class TstStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a bad document with a piece of the message it must give. Lengths of three and
    // five sit on both sides of the four digits allowed, and "12a4" has the right length, so a
    // check of length alone would let it through.
    void settingsErrors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("not json") << QByteArray("{nope") << QStringLiteral("not valid JSON");
        QTest::newRow("not an object") << QByteArray("[1]") << QStringLiteral("must hold a JSON object");
        QTest::newRow("number value") << QByteArray(R"({"lokiUrl": 5})") << QStringLiteral("key \"lokiUrl\": must be a text value");
        QTest::newRow("PIN too short") << QByteArray(R"({"defaultSettingsPin": "123"})") << QStringLiteral("key \"defaultSettingsPin\": must be four digits");
        QTest::newRow("PIN too long") << QByteArray(R"({"defaultSettingsPin": "12345"})") << QStringLiteral("key \"defaultSettingsPin\": must be four digits");
        QTest::newRow("PIN not digits") << QByteArray(R"({"defaultSettingsPin": "12a4"})") << QStringLiteral("key \"defaultSettingsPin\": must be four digits");
    }

    void settingsErrors()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fragment);
        try {
            // The second argument is only a label for the source. No file is read here, and the
            // label must come back in the error text, so that an operator knows which file to
            // mend.
            DeploymentSettings::fromJson(json, QStringLiteral("/etc/gs.json"));
            QFAIL("expected an error");
        } catch (const SettingsError &e) {
            QVERIFY2(e.toString().contains(QStringLiteral("/etc/gs.json")), qPrintable(e.toString()));
            QVERIFY2(e.toString().contains(fragment), qPrintable(e.toString()));
        }
    }

    void settingsValues()
    {
        // A settings path that was given but cannot be opened is an error; it does not count as
        // empty settings.
        QVERIFY_THROWS_EXCEPTION(SettingsError, DeploymentSettings::load(QStringLiteral("/nonexistent/settings.json")));
        // One document with four cases: a key with a leading underscore, a known key with a value,
        // a known key left empty, and a key the settings do not know.
        auto s = DeploymentSettings::fromJson(R"({"_note": "x", "tokenServiceUrl": "https://auth", "errorReportingDsn": "", "mystery": "1"})",
                                              QStringLiteral("t"));
        QCOMPARE(s.value(QStringLiteral("tokenServiceUrl")), std::optional<QString>(QStringLiteral("https://auth")));
        // Empty and absent values switch a feature off; built-in defaults stay.
        QVERIFY(!s.value(QStringLiteral("errorReportingDsn")));
        QVERIFY(!s.value(QStringLiteral("lokiUrl")));
        QCOMPARE(ConfigProduct(s).componentKey(), QStringLiteral("virur-iziriv-idu"));
        // The exact list also shows that "_note" is not reported, and that a known key with an
        // empty value still counts as known.
        QCOMPARE(s.unknownKeys(), QStringList{QStringLiteral("mystery")});

        // The variable name is the key split before each capital, in upper case, behind a fixed
        // prefix: tokenServiceUrl gives TOKEN_SERVICE_URL after GUEST_SCREEN_.
        QCOMPARE(DeploymentSettings::environmentName(QStringLiteral("tokenServiceUrl")), QStringLiteral("GUEST_SCREEN_TOKEN_SERVICE_URL"));
        // The key was absent a few lines above, so the value found after applyEnvironment() can
        // only come from this variable.
        qputenv("GUEST_SCREEN_LOKI_URL", "http://127.0.0.1:3100");
        s.applyEnvironment();
        // Unset before the comparison, because a failed QCOMPARE leaves the function at once. The
        // value must stay in s without the variable.
        qunsetenv("GUEST_SCREEN_LOKI_URL");
        QCOMPARE(s.value(QStringLiteral("lokiUrl")), std::optional<QString>(QStringLiteral("http://127.0.0.1:3100")));

        // A four-digit PIN is taken as it is; a malformed one from the
        // environment names the variable and the key.
        QCOMPARE(DeploymentSettings::fromJson(R"({"defaultSettingsPin": "0042"})", QStringLiteral("t")).value(QStringLiteral("defaultSettingsPin")),
                 std::optional<QString>(QStringLiteral("0042")));
        qputenv("GUEST_SCREEN_DEFAULT_SETTINGS_PIN", "42");
        try {
            s.applyEnvironment();
            QFAIL("expected an error");
        } catch (const SettingsError &e) {
            QVERIFY2(e.toString().contains(QStringLiteral("GUEST_SCREEN_DEFAULT_SETTINGS_PIN (key \"defaultSettingsPin\"): must be four digits")),
                     qPrintable(e.toString()));
        }
        qunsetenv("GUEST_SCREEN_DEFAULT_SETTINGS_PIN");
    }

    // Columns: the program arguments, whether a payload must be found, and one log line that must
    // appear.
    void payloadFromArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("none") << QStringList() << false << QStringLiteral("[App.tryParsePayloadData] Args is empty skip");
        QTest::newRow("file path") << QStringList{QStringLiteral("/tmp/payload.json")} << false
                                   << QStringLiteral("[App.tryParsePayloadData] Error parse args");
        QTest::newRow("array") << QStringList{QStringLiteral("[1,2]")} << false << QStringLiteral("[App.tryParsePayloadData] Error parse args");
        // A payload with both parts, connection and terminal_info. The last row keeps only the
        // connection part and is refused, so being a valid JSON object is not enough.
        const QString payload = QStringLiteral(
            R"({"connection":{"terminal_id":"t-1","component_name":"c"},"terminal_info":{"terminal":{"id":"t-1","name":"n"},)"
            R"("terminal_group":{"id":"g","name":"n"},"restaurant":{"name":"r","company_name":"c","address":"a"}}})");
        // Only the first argument is read, and the log line repeats it unchanged.
        QTest::newRow("payload, extra args ignored") << QStringList{payload, QStringLiteral("more")} << true
                                                     << QStringLiteral("[App.tryParsePayloadData] step2 payload ") + payload;
        QTest::newRow("object without terminal_info")
            << QStringList{QStringLiteral(R"({"connection":{"terminal_id":"t-1","component_name":"c"}})")} << false
            << QStringLiteral("[App.tryParsePayloadData] Error parse args");
    }

    void payloadFromArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, found);
        QFETCH(QString, logLine);
        test::Fixture f;
        const auto payload = App::tryParsePayloadData(args);
        QCOMPARE(payload.has_value(), found);
        // contains() on a string list compares whole entries, so the line must match to its end.
        // The check below compares only a beginning, because the arguments follow it, and needs
        // that line to be the first one logged.
        QVERIFY2(f.messages().contains(logLine), qPrintable(f.messages().join(QLatin1Char('\n'))));
        QVERIFY(f.messages().first().startsWith(QStringLiteral("[App.tryParsePayloadData] tryParsePayloadData in args ")));
    }

    // Checks what App::init() leaves in an emptied registry, then that a failure in a background
    // task ends up in the log.
    void initRegistersAndHooks()
    {
        test::Fixture f;
        // Drops what the fixture registered, so that App::init() starts from an empty registry.
        // The virtual clock goes back in before init, since the timers started there must follow
        // f.clock for the advance() calls below to reach them.
        registry().reset();
        registry().registerSingleton<Clock>(f.clock);
        auto config = std::make_shared<ConfigProduct>(DeploymentSettings::fromJson("{}", QStringLiteral("test")));
        QCoro::waitFor(App::init(config));
        QCOMPARE(registry().get<Config>().componentKey(), QStringLiteral("virur-iziriv-idu"));
        QVERIFY(registry().get<ToolsStorage>().isInitialised());
        QVERIFY(registry().get<ToolsDevice>().isLandscapeLocked());
        QVERIFY(App::isFullScreenRequested());
        QCOMPARE(AppSupport::color_flushbar_message, QColor(0x8F, 0xC0, 0x56));
        QVERIFY(registry().isReady<ServiceAppContext>());
        // Half an hour passes at once on the virtual clock, enough for the periodic connection
        // summary with its 30-minute window to be written.
        f.clock->advance(std::chrono::minutes(30));
        QVERIFY(f.logged(QStringLiteral("Сводка состояния подключения окноМинут[30] ")));

        // An error escaping a detached task is logged and the program goes on.
        auto failing = []() -> QCoro::Task<void> {
            // The delay makes the task fail after detach() has returned, from inside advance(),
            // where no caller is waiting to catch the error.
            co_await delay(Millis(5));
            throw AppError(QStringLiteral("lost connection"));
        };
        detach(failing());
        f.clock->advance(Millis(5));
        bool found = false;
        for (const auto &e : registry().get<LimitedConsoleOutput>().getCash()) {
            // Compares only the beginning, up to the line break, because the rest of the message
            // is not fixed.
            if (e.origin.message.startsWith(QStringLiteral("Unhandled error: lost connection\n"))) {
                found = true;
                QCOMPARE(e.origin.level, LogLevel::Error);
            }
        }
        QVERIFY(found);
        // Takes the process-wide hook out again; passing nullptr on the next line brings back Qt's
        // own message handler.
        setUnhandledErrorHook({});
        qInstallMessageHandler(nullptr);
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
