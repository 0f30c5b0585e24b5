// Deployment settings and the start-up sequence.
#include "test_support.h"

#include "http_test_server.h"

#include "app.h"
#include "async.h"
#include "config/config.h"
#include "config/deployment_settings.h"
#include "home/screen_home_model.h"
#include "models/auth_data.h"
#include "services/service_app_context.h"
#include "services/service_auth.h"
#include "services/service_payloads.h"
#include "support/app/support_di.h"
#include "support/app/tools_device.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using namespace gs;

// Checks how deployment settings are read and how start-up uses them. The first tests feed JSON
// and environment values to DeploymentSettings and compare the resulting values or the error text,
// including what that text must leave out. The next ones hand command-line arguments to
// App::tryParsePayloadData and look at its result and log entries. The last two run App::init and
// App::start on a test clock, which is registered after the registry is reset and before start-up
// begins. Environment variables and hooks belong to the whole process, so a test that changes them
// has to put them back.
class TstStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsErrors_data()
    {
        // QtTest runs settingsErrors once for each row added here. The column names and types must
        // match the QFETCH calls there.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fragment");
        // Text of the file that the error must not quote (none: nothing to hide).
        QTest::addColumn<QString>("hidden");
        QTest::newRow("not json") << QByteArray("{nope") << QStringLiteral("not valid JSON") << QString();
        // This text parses, so the row gets past the JSON parser and is refused for its top-level
        // type.
        QTest::newRow("not an object") << QByteArray("[1]") << QStringLiteral("must hold a JSON object") << QString();
        // Settings are text even where they mean a number: the push period rows below put their
        // digits in quotes.
        QTest::newRow("number value") << QByteArray(R"({"lokiUrl": 5})") << QStringLiteral("key \"lokiUrl\": must be a text value") << QString();
        QTest::newRow("PIN too short") << QByteArray(R"({"defaultSettingsPin": "123"})") << QStringLiteral("key \"defaultSettingsPin\": must be four digits") << QString();
        QTest::newRow("PIN too long") << QByteArray(R"({"defaultSettingsPin": "12345"})") << QStringLiteral("key \"defaultSettingsPin\": must be four digits") << QString();
        // Four characters long, so a check of the length alone would let it through.
        QTest::newRow("PIN not digits") << QByteArray(R"({"defaultSettingsPin": "12a4"})") << QStringLiteral("key \"defaultSettingsPin\": must be four digits") << QString();

        // The parser's own message quotes what it read last: a password up
        // to its first control character.
        const QString inText = QStringLiteral("a text value holds a raw control character");
        // The opening quote of the password is column 44, hunter2-pw fills columns 45 to 54, and
        // the TAB is column 55. In a text of one line the byte number equals the column.
        QTest::newRow("TAB in a password") << QByteArray("{\"lokiUrl\": \"http://loki\", \"authPassword\": \"hunter2-pw\t\"}")
                                           << QStringLiteral("key \"authPassword\": not valid JSON at line 1, column 55 (byte 55): ") + inText
                                           << QStringLiteral("hunter2");
        QTest::newRow("unknown escape in a token") << QByteArray("{\n  \"figmaAccessToken\": \"figd-tok\\qen\"\n}")
                                                   << QStringLiteral("key \"figmaAccessToken\": not valid JSON at line 2, column 33 (byte 35): ") + inText
                                                   << QStringLiteral("figd-tok");
        // The byte 0xff never occurs in UTF-8. The eleven characters before it fill columns 26 to
        // 36, so it stands at 37, and it gets the same wording as a control character.
        QTest::newRow("bytes not UTF-8 in a secret") << QByteArray("{\"configBackendSecret\": \"Api-Key k3y\xff\"}")
                                                     << QStringLiteral("key \"configBackendSecret\": not valid JSON at line 1, column 37 (byte 37): ") + inText
                                                     << QStringLiteral("k3y");
        QTest::newRow("file cut in a password") << QByteArray("{\n  \"lokiUrl\": \"http://loki\",\n  \"lokiPassword\": \"pw-cut")
                                                << QStringLiteral("key \"lokiPassword\": not valid JSON at line 3, column 26 (byte 56): the text ends before the JSON does")
                                                << QStringLiteral("pw-cut");
        // A value written where a name belongs is never taken for the key.
        QTest::newRow("value before a colon") << QByteArray(R"({"authPassword": ["x", "hunter3": 1]})")
                                              << QStringLiteral("key \"authPassword\": not valid JSON at line 1, column 33 (byte 33)")
                                              << QStringLiteral("hunter3");
        // The fault lies in the value of hunter4, which is not a known setting, so the message
        // goes straight from the file name to the position. Column 41 is the closing quote of the
        // second string, which begins at column 39.
        QTest::newRow("unknown name before the fault") << QByteArray(R"({"authPassword": "ok", "hunter4": "x" "y"})")
                                                       << QStringLiteral("settings file /etc/gs.json: not valid JSON at line 1, column 41 (byte 41): the JSON is broken here")
                                                       << QStringLiteral("hunter4");
        // The grammar allows this number, but a double ends near 1.8e308. The fault has its own
        // wording, and the digits count as file content that must not be quoted.
        QTest::newRow("number out of range") << QByteArray(R"({"_n": 1e999999})") << QStringLiteral("not valid JSON: a number too large for any type")
                                             << QStringLiteral("1e999999");

        // A push period the log sender would otherwise quietly replace by its default.
        const QString period = QStringLiteral("key \"lokiPushSeconds\": must be a whole number of seconds from 1 to 86400");
        QTest::newRow("push period not a number") << QByteArray(R"({"lokiPushSeconds": "five"})") << period << QString();
        QTest::newRow("push period zero") << QByteArray(R"({"lokiPushSeconds": "0"})") << period << QString();
        QTest::newRow("push period negative") << QByteArray(R"({"lokiPushSeconds": "-5"})") << period << QString();
        QTest::newRow("push period a fraction") << QByteArray(R"({"lokiPushSeconds": "1.5"})") << period << QString();
        // One second past the limit: 24 * 60 * 60 = 86400 is still allowed.
        QTest::newRow("push period over a day") << QByteArray(R"({"lokiPushSeconds": "86401"})") << period << QString();
        // Larger than 2147483647, the top of a 32-bit int. It must end in the same range error and
        // not in a wrapped number.
        QTest::newRow("push period past int") << QByteArray(R"({"lokiPushSeconds": "99999999999"})") << period << QString();
    }

    void settingsErrors()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fragment);
        QFETCH(QString, hidden);
        try {
            // The JSON comes in as bytes and the path serves as a name for the messages, so no
            // such file has to exist.
            DeploymentSettings::fromJson(json, QStringLiteral("/etc/gs.json"));
            // Reached only if the text was accepted. Without it, a row that raises no error would
            // pass unnoticed.
            QFAIL("expected an error");
        } catch (const SettingsError &e) {
            QVERIFY2(e.toString().contains(QStringLiteral("/etc/gs.json")), qPrintable(e.toString()));
            QVERIFY2(e.toString().contains(fragment), qPrintable(e.toString()));
            // QString::contains is true for an empty argument, so without this guard the rows with
            // nothing to hide would fail.
            if (!hidden.isEmpty())
                QVERIFY2(!e.toString().contains(hidden), qPrintable(e.toString()));
        }
    }

    void pushPeriodFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a minute") << QByteArray("60") << true;
        // The upper limit itself is accepted; the first refused value, 86401, is a row of
        // settingsErrors.
        QTest::newRow("a day") << QByteArray("86400") << true;
        QTest::newRow("empty: the default") << QByteArray("") << true;
        QTest::newRow("not a number") << QByteArray("5m") << false;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("negative") << QByteArray("-30") << false;
        // A leading space is enough to be refused, so the text is not trimmed before the check.
        QTest::newRow("padded") << QByteArray(" 60") << false;
    }

    // The environment's value is held to the file's rule.
    void pushPeriodFromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, accepted);
        // The file's value, 120, differs from the built-in 300 and from every row, so the final
        // comparison shows which source won.
        auto s = DeploymentSettings::fromJson(R"({"lokiPushSeconds": "120"})", QStringLiteral("t"));
        qputenv("GUEST_SCREEN_LOKI_PUSH_SECONDS", value);
        // The error is kept for later instead of being checked in the catch block: a failing check
        // returns at once, and the variable would stay set for the tests that follow.
        std::optional<QString> error;
        try {
            s.applyEnvironment();
        } catch (const SettingsError &e) {
            error = e.toString();
        }
        qunsetenv("GUEST_SCREEN_LOKI_PUSH_SECONDS");
        if (accepted) {
            QVERIFY2(!error, qPrintable(error.value_or(QString())));
            // A value of 60 is stored as 60. An empty variable does not leave the file's 120 in
            // place; it brings back the built-in 300.
            QCOMPARE(s.value(QStringLiteral("lokiPushSeconds")), std::optional<QString>(value.isEmpty() ? QStringLiteral("300") : QString::fromLatin1(value)));
        } else {
            QVERIFY(error);
            // The message names both the variable and the key, which tells a bad environment value
            // from a bad file.
            QVERIFY2(error->contains(QStringLiteral("environment GUEST_SCREEN_LOKI_PUSH_SECONDS (key \"lokiPushSeconds\"): must be a whole number of seconds from 1 to 86400")),
                     qPrintable(*error));
            // A refused value changes nothing: the 120 from the file is still there after the
            // exception.
            QCOMPARE(s.value(QStringLiteral("lokiPushSeconds")), std::optional<QString>(QStringLiteral("120")));
        }
    }

    void settingsValues()
    {
        // A missing file raises the same type of error as bad content; load does not fall back to
        // the defaults.
        QVERIFY_THROWS_EXCEPTION(SettingsError, DeploymentSettings::load(QStringLiteral("/nonexistent/settings.json")));
        // One text for several rules: a name with a leading underscore is not counted as unknown,
        // a plain unknown name is listed without an error, and an empty value reads as absent.
        auto s = DeploymentSettings::fromJson(R"({"_note": "x", "tokenServiceUrl": "https://auth", "errorReportingDsn": "", "mystery": "1"})",
                                              QStringLiteral("t"));
        QCOMPARE(s.value(QStringLiteral("tokenServiceUrl")), std::optional<QString>(QStringLiteral("https://auth")));
        // Empty and absent values switch a feature off; built-in defaults stay.
        QVERIFY(!s.value(QStringLiteral("errorReportingDsn")));
        QVERIFY(!s.value(QStringLiteral("lokiUrl")));
        // The text above does not set a component key, so this value comes from the built-in
        // defaults.
        QCOMPARE(ConfigProduct(s).componentKey(), QStringLiteral("virur-iziriv-idu"));
        QCOMPARE(s.unknownKeys(), QStringList{QStringLiteral("mystery")});

        // The name is the prefix GUEST_SCREEN_ plus the key in capitals, with an underscore where
        // a capital letter stood: tokenServiceUrl becomes TOKEN_SERVICE_URL.
        QCOMPARE(DeploymentSettings::environmentName(QStringLiteral("tokenServiceUrl")), QStringLiteral("GUEST_SCREEN_TOKEN_SERVICE_URL"));
        qputenv("GUEST_SCREEN_LOKI_URL", "http://127.0.0.1:3100");
        // The file had no lokiUrl, so this also shows that the environment can add a value and not
        // just replace one.
        s.applyEnvironment();
        qunsetenv("GUEST_SCREEN_LOKI_URL");
        QCOMPARE(s.value(QStringLiteral("lokiUrl")), std::optional<QString>(QStringLiteral("http://127.0.0.1:3100")));

        // A four-digit PIN is taken as it is; a malformed one from the
        // environment names the variable and the key.
        QCOMPARE(DeploymentSettings::fromJson(R"({"defaultSettingsPin": "0042"})", QStringLiteral("t")).value(QStringLiteral("defaultSettingsPin")),
                 std::optional<QString>(QStringLiteral("0042")));
        // Two digits, set on an object whose file holds no PIN, so the error can only come from
        // the environment.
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

    void payloadFromArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("logLine");
        // Starting without arguments has a log line of its own and is not treated as a parse
        // error.
        QTest::newRow("none") << QStringList() << false << QStringLiteral("[App.tryParsePayloadData] Args is empty skip");
        QTest::newRow("file path") << QStringList{QStringLiteral("/tmp/payload.json")} << false
                                   << QStringLiteral("[App.tryParsePayloadData] Error parse args");
        // Valid JSON, but an array cannot be a payload, so it ends like text that does not parse.
        QTest::newRow("array") << QStringList{QStringLiteral("[1,2]")} << false << QStringLiteral("[App.tryParsePayloadData] Error parse args");
        // A complete payload. The rows below that drop terminal_info or alter
        // connection.terminal_id differ from it in that one point, which makes that point the
        // reason for the refusal.
        const QString payload = QStringLiteral(
            R"({"connection":{"terminal_id":"t-1","component_name":"c"},"terminal_info":{"terminal":{"id":"t-1","name":"n"},)"
            R"("terminal_group":{"id":"g","name":"n"},"restaurant":{"name":"r","company_name":"c","address":"a"}}})");
        // Only the first argument is used. The log line repeats it character for character, so the
        // text is logged as received and not written out again from the parsed object.
        QTest::newRow("payload, extra args ignored") << QStringList{payload, QStringLiteral("more")} << true
                                                     << QStringLiteral("[App.tryParsePayloadData] step2 payload ") + payload;
        QTest::newRow("object without terminal_info")
            << QStringList{QStringLiteral(R"({"connection":{"terminal_id":"t-1","component_name":"c"}})")} << false
            << QStringLiteral("[App.tryParsePayloadData] Error parse args");
        // Every request of the paired display would go to "/terminals/a%2Fb/…".
        QTest::newRow("terminal id that changes the path")
            << QStringList{QStringLiteral(R"({"connection":{"terminal_id":"a/b","component_name":"c"},"terminal_info":{"terminal":{"id":"t-1","name":"n"},)"
                                          R"("terminal_group":{"id":"g","name":"n"},"restaurant":{"name":"r","company_name":"c","address":"a"}}})")}
            << false << QStringLiteral("[App.tryParsePayloadData] Error parse args");
        QTest::newRow("empty terminal id")
            << QStringList{QStringLiteral(R"({"connection":{"terminal_id":"","component_name":"c"},"terminal_info":{"terminal":{"id":"t-1","name":"n"},)"
                                          R"("terminal_group":{"id":"g","name":"n"},"restaurant":{"name":"r","company_name":"c","address":"a"}}})")}
            << false << QStringLiteral("[App.tryParsePayloadData] Error parse args");
        // The escape ends before the letter x, which is not a hex digit, so the text holds the raw
        // byte 0x01 followed by x.
        QTest::newRow("control character in a value")
            << QStringList{QStringLiteral("{\"connection\":{\"terminal_id\":\"t-\x01x\"}}")} << false
            << QStringLiteral("[App.tryParsePayloadData] Error parse args");
    }

    void payloadFromArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, found);
        QFETCH(QString, logLine);
        // The fixture has to exist before the call, since the log lines are read back through it.
        test::Fixture f;
        const auto payload = App::tryParsePayloadData(args);
        QCOMPARE(payload.has_value(), found);
        // QStringList::contains compares whole entries, so logLine must be the complete message
        // and not a part of it.
        QVERIFY2(f.messages().contains(logLine), qPrintable(f.messages().join(QLatin1Char('\n'))));
        QVERIFY(f.messages().first().startsWith(QStringLiteral("[App.tryParsePayloadData] tryParsePayloadData in args ")));
    }

    // Text that is not JSON is named by its position, in our own words.
    void payloadParseErrorNamesPosition_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("error");
        // A slash cannot begin a JSON value, so the very first byte is the fault.
        QTest::newRow("a file path") << QStringLiteral("/tmp/payload.json")
                                     << QStringLiteral("not valid JSON at line 1, column 1 (byte 1): the JSON is broken here");
        // The opening quote is column 30 and the characters t and - are 31 and 32, which puts the
        // control character at 33.
        QTest::newRow("control character") << QStringLiteral("{\"connection\":{\"terminal_id\":\"t-\x01x\"}}")
                                           << QStringLiteral("not valid JSON at line 1, column 33 (byte 33): a text value holds a raw control character");
        // The text has 28 bytes and the position is one past its end.
        QTest::newRow("cut short") << QStringLiteral(R"({"connection":{"terminal_id")")
                                   << QStringLiteral("not valid JSON at line 1, column 29 (byte 29): the text ends before the JSON does");
    }

    void payloadParseErrorNamesPosition()
    {
        QFETCH(QString, arg);
        QFETCH(QString, error);
        test::Fixture f;
        QVERIFY(!App::tryParsePayloadData({arg}));
        // A log entry keeps the error text apart from its message, so the test searches the stored
        // entries for the message and then reads the error beside it.
        const auto history = registry().get<LimitedConsoleOutput>().getCash();
        const auto it = std::find_if(history.begin(), history.end(), [](const auto &e) {
            return e.origin.message == QStringLiteral("[App.tryParsePayloadData] Error parse args");
        });
        // Must hold before the iterator is used below.
        QVERIFY(it != history.end());
        QVERIFY2(it->origin.error && it->origin.error->startsWith(error), qPrintable(it->origin.error.value_or(QString())));
        // The parser's own message puts these words before the input it quotes. The check above
        // only covers the beginning of the text; this one covers all of it.
        QVERIFY(!it->origin.error->contains(QStringLiteral("last read")));
    }

    void initRegistersAndHooks()
    {
        test::Fixture f;
        // Clears the registry so that App::init has to do the registering itself. The clock goes
        // back in first, because the steps below make time pass with f.clock.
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
        // Half an hour passes on the test clock without any waiting, and the connection summary
        // must then report a window of 30 minutes.
        f.clock->advance(std::chrono::minutes(30));
        QVERIFY(f.logged(QStringLiteral("Сводка состояния подключения окноМинут[30] ")));

        // An error escaping a detached task is logged and the program goes on.
        auto failing = []() -> QCoro::Task<void> {
            // The task is suspended here, so it throws after detach has returned, when no caller
            // is left to catch the error.
            co_await delay(Millis(5));
            throw AppError(QStringLiteral("lost connection"));
        };
        detach(failing());
        // Reaches the end of the 5 ms delay, which resumes the task and lets it throw.
        f.clock->advance(Millis(5));
        bool found = false;
        for (const auto &e : registry().get<LimitedConsoleOutput>().getCash()) {
            // The line break is part of the comparison: the logged entry goes on after the error's
            // own message.
            if (e.origin.message.startsWith(QStringLiteral("Unhandled error: lost connection\n"))) {
                found = true;
                QCOMPARE(e.origin.level, LogLevel::Error);
            }
        }
        QVERIFY(found);
        // Both hooks are process-wide and would otherwise stay in place for the next test. A null
        // handler brings back Qt's default one.
        setUnhandledErrorHook({});
        qInstallMessageHandler(nullptr);
    }

    // A key file a power cut left short: start-up goes on with a new key, the
    // token sealed under the old one counts as absent, the damage reaches the
    // error reports once start-up has them on, and the home screen asks for a
    // pairing code.
    void damagedKeyFileStartsUnpaired()
    {
        test::HttpTestServer reports;
        // The 7 in this path is the project number at the end of the DSN in the settings below;
        // the two must agree for the report to be recorded.
        reports.recordPosts("/api/7/envelope/");
        reports.start();
        // The per-user folder of this run alone.
        QTemporaryDir home;
        // The real HOME is read now, before the next line changes it. The guard also runs when a
        // check fails and returns early, and it runs before the temporary folder is removed,
        // because it was declared after it.
        const auto restore = qScopeGuard([realHome = qgetenv("HOME")] {
            qputenv("HOME", realHome);
            setUnhandledErrorHook({});
            qInstallMessageHandler(nullptr);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        test::Fixture f;
        registry().reset();
        registry().registerSingleton<Clock>(f.clock);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // Stops the test before it damages a real key file if the folder is not below the
        // temporary HOME, for example because XDG_CONFIG_HOME points elsewhere on Linux.
        QVERIFY2(folder.startsWith(home.path()), qPrintable(folder));
        {
            // An earlier run of the program: it seals a token and is closed at the end of this
            // block, before the key file is cut.
            ToolsStorage before(folder);
            QCoro::waitFor(before.init());
            const AuthData token{.access_token = QStringLiteral("AT-sealed"), .expires_in = 300, .refresh_expires_in = 1800,
                                 .refresh_token = QStringLiteral("RT-sealed"), .token_type = QStringLiteral("Bearer"), .not_before_policy = 0,
                                 .session_state = QStringLiteral("s"), .scope = QStringLiteral("profile")};
            before.putString(QString::fromLatin1(ServiceAuth::keyStorageAuthData), QString::fromStdString(token.toJson().dump()));
        }
        {
            // Truncate empties the file first, so 10 bytes remain where a key has 32.
            QFile key(folder + QStringLiteral("/protected.key"));
            QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
            key.write("0123456789");
        }

        // The server must already be running here, as its port becomes part of the DSN.
        const QByteArray settings = QStringLiteral("{\"errorReportingDsn\": \"http://0123456789abcdef0123456789abcdef@127.0.0.1:%1/7\"}")
                                        .arg(reports.port())
                                        .toUtf8();
        auto config = std::make_shared<ConfigProduct>(DeploymentSettings::fromJson(settings, QStringLiteral("test")));
        // The empty list means no payload argument, so pairing data could only come from the
        // store.
        gs::waitFor(App::start(config, {}, AppOptions{.headless = true}));
        QVERIFY(!registry().get<ServiceAuth>().authData());
        QVERIFY(!registry().get<ServicePayloads>().data());
        // The name is compared whole, time stamp included, so the stamp has to follow the test
        // clock and not the real time.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/protected.key.damaged-20240501-123000")));
        QCOMPARE(QFileInfo(folder + QStringLiteral("/protected.key")).size(), 32);
        // The report arrives through the event loop some time after start-up, so the check is
        // repeated until it is there or the time runs out.
        QTRY_COMPARE(int(reports.bodies().size()), 1);
        const QByteArray report = reports.bodies().front();
        QVERIFY2(report.contains("SecretKeyFileError") && report.contains("holds 10 bytes instead of 32"), report.constData());

        QList<DialogRequest> dialogs;
        // Takes the place of real dialogs: it records each request and answers at once with an
        // empty result, so checkConfig does not wait for a user. The list is captured by reference
        // and must outlive the calls.
        registry().get<Navigator>().setDialogPresenter([&dialogs](DialogRequest dialog) -> QCoro::Task<QVariant> {
            dialogs << dialog;
            co_return QVariant();
        });
        ScreenHomeModel screen(homeLinks());
        screen.firstShown();
        gs::waitFor(screen.checkConfig());
        // Exactly one dialog in total, counted over both firstShown and checkConfig.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().routeName, QStringLiteral("connect"));
    }
};

// A GUI application: the home screen measures its texts with the fonts start-up registers.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
