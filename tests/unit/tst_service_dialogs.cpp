// The service path without its views: pairing by code against the simulated
// back end, the settings PIN and its lockout in virtual time, the status,
// the disconnect and the settings action. Dialogs and alerts are answered
// by a stand-in for the root view.
#include "back_end_fixture.h"

#include "api/refresh_token_interceptor.h"
#include "async.h"
#include "api/request_texts.h"
#include "api/terminals_rest_client.h"
#include "home/screen_home_model.h"
#include "service/dialog_connect_model.h"
#include "service/dialog_settings_pin_model.h"
#include "service/service_dialogs.h"
#include "service/settings_pin_guard.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_device.h"
#include "services/service_terminals.h"
#include "tools/bounded_text.h"
#include "vorlek_core/translate/app_translates.h"

#include <QUuid>

using namespace gs;

namespace {

// What the root view was asked to show, and how the operator answers.
struct Screen {
    // Filled in the order the alerts were raised, so first() is the confirmation in the pairing
    // tests and last() the alert that followed it. The tests wait for its size to learn how far
    // the flow has come.
    QList<AlertRequest> alerts;
    QList<DialogRequest> dialogs;
    // Counts the requests to clear the back stack. The tests read 0 as the dialog being left open.
    int clears = 0;
    // The main button of every alert unless told otherwise.
    std::function<bool(const AlertRequest &)> pressMain = [](const AlertRequest &) { return true; };
    // The default answer is an invalid QVariant, the same as a dialog closed by back. A test that
    // wants a dialog accepted replaces this.
    std::function<QVariant(const DialogRequest &)> dialogResult = [](const DialogRequest &) { return QVariant(); };

    // Needs the registry to hold a Navigator, so it runs after useBackEnd(). The presenters
    // capture this Screen by pointer, so it must stay in place and alive while the flow can still
    // ask for something. They look up pressMain and dialogResult at each call, so those may be
    // replaced before or after mounting.
    void mount()
    {
        auto &navigator = registry().get<Navigator>();
        navigator.setPresenter([this](AlertRequest alert) -> QCoro::Task<AlertOutcome> {
            alerts << alert;
            const bool main = pressMain(alert);
            // The caller gets the alert's own onButtonTapResult when the main button is pressed
            // and the alert has one, otherwise an invalid QVariant. The second member still tells
            // a pressed main button without a result from a declined alert.
            co_return AlertOutcome{main && alert.onButtonTapResult ? QVariant(*alert.onButtonTapResult) : QVariant(), main};
        });
        navigator.setDialogPresenter([this](DialogRequest dialog) -> QCoro::Task<QVariant> {
            dialogs << dialog;
            co_return dialogResult(dialog);
        });
        navigator.setBackStackClearer([this] { ++clears; });
    }
    // Alerts alone; dialogs are kept in their own list and a test that wants both joins them
    // itself.
    QStringList routes() const
    {
        QStringList out;
        for (const auto &a : alerts)
            out << a.routeName;
        return out;
    }
};

// Starts from the shared valid payload and changes just the restaurant's name, so a test can tell
// by that name which payload a text was built from.
Json payloadWithRestaurant(const QString &terminalId, const QString &restaurant)
{
    Json json = test::rootPayloadJson(terminalId);
    json["payload"]["terminal_info"]["restaurant"]["name"] = restaurant.toStdString();
    return json;
}

// Types `code` into the dialog and submits it, as its view does.
void submitCode(DialogConnectModel &dialog, const QString &code)
{
    dialog.setCode(code);
    // The wait covers the handleCode() coroutine itself. The callers still poll with QTRY for
    // alerts and stored data instead of taking the outcome as settled when this returns.
    gs::waitFor(DialogConnectModel::handleCode(QPointer(&dialog), dialog.code()));
}

// Adds the home screen, the dialogs and the PIN guard to the back end's registrations. The guard
// lives in the registry and not in the dialog model, so the count of wrong PINs is not tied to one
// opened dialog.
void registerServicePath()
{
    test::registerTerminals();
    auto &r = registry();
    r.registerLazySingleton<ScreenHomeModel>([] { return std::make_shared<ScreenHomeModel>(homeLinks()); });
    r.registerLazySingleton<ServiceDialogs>([] { return std::make_shared<ServiceDialogs>(dialogsLinks()); });
    r.registerLazySingleton<SettingsPinGuard>([] { return std::make_shared<SettingsPinGuard>(); });
}

} // namespace

// One simulator process serves the whole class, while each test of the service path builds its own
// Fixture. The order inside such a test matters: the Fixture, then useBackEnd() to fill the
// registry, then Screen::mount() on the registered Navigator, and last the dialog model, whose
// links come from the registered ServiceDialogs.
class TstServiceDialogs : public QObject {
    Q_OBJECT

    test::PosSimProcess m_sim;
    // Made anew for each run and given both to the simulator at its start and to the deployment
    // settings; the two must be the same for the token request to be accepted.
    const QString m_password = QUuid::createUuid().toString(QUuid::Id128);

    // Points the display at the simulator. An empty tokenUrl or payloadUrl means the simulator
    // too, and each can be replaced alone, so that a test breaks one step while the others still
    // answer. An empty defaultPin stands for a deployment without a PIN.
    void useBackEnd(test::Fixture &f, const QString &tokenUrl = {}, const QString &defaultPin = QStringLiteral("2580"),
                    const QString &payloadUrl = {})
    {
        f.storage();
        DeploymentSettings settings;
        settings.set(QStringLiteral("tokenServiceUrl"), tokenUrl.isEmpty() ? m_sim.url() : tokenUrl);
        settings.set(QStringLiteral("payloadServiceUrl"), payloadUrl.isEmpty() ? m_sim.url() : payloadUrl);
        settings.set(QStringLiteral("terminalsServiceUrl"), m_sim.url());
        settings.set(QStringLiteral("authPassword"), m_password);
        settings.set(QStringLiteral("defaultSettingsPin"), defaultPin);
        // ConfigProduct is built from the settings here, so every value has to be set above this
        // line.
        test::registerBackEnd(std::make_shared<ConfigProduct>(settings));
        registerServicePath();
        // Comes last because it already needs the registrations and the settings made above.
        registry().get<ServiceTerminals>().init();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this check fails, Qt Test skips the test functions, so none of them runs against a
        // simulator that did not start.
        QVERIFY(m_sim.start(m_password));
    }
    void init()
    {
        // Runs before every data row as well. The tests that look through m_sim.requests() or
        // order a failure rely on nothing being left from the row before; the code is added after
        // the reset so that it survives it.
        m_sim.reset();
        m_sim.addCodes(Json{{"K7Q2", payloadWithRestaurant(QStringLiteral("T-code"), QStringLiteral("Новый ресторан"))}});
    }

    // The lock starts at the fifth wrong PIN with 30 s and doubles with each further one: 60, 120,
    // 240, and 480 s at the ninth. The tenth would come to 960 s and is cut to 900.
    void lockDurations_data()
    {
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("seconds");
        QTest::newRow("four") << 4 << 0;
        QTest::newRow("five") << 5 << 30;
        QTest::newRow("six") << 6 << 60;
        QTest::newRow("seven") << 7 << 120;
        QTest::newRow("nine") << 9 << 480;
        QTest::newRow("ten: the cap") << 10 << 900;
        // Plain doubling would reach 30 s times 2 to the power of 25 here, about a billion
        // seconds, which in milliseconds is far beyond 32 bits. The row holds the cap for counts
        // well past the point where it first applies.
        QTest::newRow("thirty") << 30 << 900;
    }
    void lockDurations()
    {
        QFETCH(int, wrong);
        QFETCH(int, seconds);
        const auto lock = SettingsPinGuard::lockAfter(wrong);
        // No lock at all is compared as 0 s; otherwise the count is in milliseconds and is brought
        // to the seconds of the table.
        QCOMPARE(lock ? int(lock->count() / 1000) : 0, seconds);
    }

    // Five wrong PINs lock the entry for 30 s on the registry's clock; even the
    // right PIN is refused then; the next wrong one after it doubles the lock;
    // the right PIN ends it all. No refusal logs the code.
    void pinLockoutInVirtualTime()
    {
        test::Fixture f;
        useBackEnd(f, {}, QStringLiteral("2580"));
        DialogSettingsPinModel pin(registry().get<ServiceDialogs>().settingsPinModelLinks());
        // Puts the whole code into an empty field in one edit with the caret behind it, as a paste
        // would. The arguments are the old text with its selection, then the new text with its
        // selection.
        const auto type = [&pin](const QString &code) { pin.edit(QString(), 0, 0, code, int(code.size()), int(code.size())); };
        const QString wrongText = toString(AppTranslates::settingsPinErrorCode);

        // The first four wrong PINs get the plain error text and no lock, so the operator may try
        // again at once.
        for (int i = 1; i <= 4; ++i) {
            type(QStringLiteral("1111"));
            QVERIFY(!pin.submit());
            QCOMPARE(pin.errorText(), wrongText);
        }
        type(QStringLiteral("1111"));
        QVERIFY(!pin.submit());
        QVERIFY2(pin.errorText().endsWith(QStringLiteral("30\u00a0с")), qPrintable(pin.errorText()));

        // 29 of the 30 seconds are over, so one is left. The plain space before the 1 in the
        // expected ending matters: without it a text ending in 11 or 21 seconds would pass too.
        f.clock->advance(Millis(29000));
        type(QStringLiteral("2580"));
        QVERIFY(!pin.submit());
        QVERIFY2(pin.errorText().endsWith(QStringLiteral(" 1\u00a0с")), qPrintable(pin.errorText()));
        QVERIFY(f.logged(QStringLiteral("Ввод PIN-кода настроек отклонён")));

        // Brings the clock to exactly 30 s, where the lock is already over. This wrong PIN is the
        // sixth and locks for 60 s, shown as one minute: the attempt refused during the lock was
        // not counted, or the time would be two minutes.
        f.clock->advance(Millis(1000));
        type(QStringLiteral("1111"));
        QVERIFY(!pin.submit());
        QVERIFY2(pin.errorText().endsWith(QStringLiteral("1\u00a0мин")), qPrintable(pin.errorText()));
        f.clock->advance(Millis(60000));
        type(QStringLiteral("2580"));
        QVERIFY(pin.submit());
        QCOMPARE(registry().get<SettingsPinGuard>().wrongInARow(), 0);
        // A fresh run of wrong PINs has its five free attempts again.
        type(QStringLiteral("1111"));
        QVERIFY(!pin.submit());
        QCOMPARE(pin.errorText(), wrongText);

        // Runs over all messages at the end, so it covers the refusals, the locked attempt and the
        // accepted PIN alike, for both codes typed above.
        for (const QString &line : f.messages()) {
            QVERIFY2(!line.contains(QStringLiteral("2580")) && !line.contains(QStringLiteral("1111")), qPrintable(line));
        }
    }

    void pinEntry_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "2580" << "2580" << true;
        QTest::newRow("wrong") << "2581" << "2580" << false;
        QTest::newRow("three of four") << "258" << "2580" << false;
        // A configured PIN of five digits does not match its own first four; the entry is compared
        // whole, not as a prefix.
        QTest::newRow("a PIN of five never") << "2580" << "25801" << false;
        QTest::newRow("letters are not typed") << "2a580" << "2580" << true;
    }
    // Typing goes through the mask; an edit clears the error text.
    void pinEntry()
    {
        QFETCH(QString, entered);
        QFETCH(QString, configured);
        QFETCH(bool, accepted);
        test::Fixture f;
        useBackEnd(f, {}, configured);
        DialogSettingsPinModel pin(registry().get<ServiceDialogs>().settingsPinModelLinks());
        QString shown;
        // Each character is added to what edit() gave back, not to what was typed, as a real field
        // would do. For "2a580" the text goes 2, 2 again because the letter is dropped, 25, 258,
        // 2580, and so the right PIN is submitted.
        for (QChar c : entered) {
            const QString typed = shown + c;
            shown = pin.edit(shown, int(shown.size()), int(shown.size()), typed, int(typed.size()), int(typed.size()))
                        .value(QStringLiteral("text"))
                        .toString();
        }
        QCOMPARE(pin.submit(), accepted);
        QCOMPARE(pin.errorText().isEmpty(), accepted);
        if (!accepted) {
            // Deletes the last character, as a backspace would: the caret moves from the end of
            // the old text to the end of the shorter one.
            pin.edit(shown, int(shown.size()), int(shown.size()), shown.left(shown.size() - 1), int(shown.size()) - 1,
                     int(shown.size()) - 1);
            QVERIFY(pin.errorText().isEmpty());
        }
    }

    // A 404 is the field's error alone; the next edit clears it.
    void wrongCodeMarksTheField()
    {
        test::Fixture f;
        useBackEnd(f);
        Screen screen;
        screen.mount();
        DialogConnectModel dialog(registry().get<ServiceDialogs>().connectModelLinks());
        dialog.setCode(QStringLiteral("NOPE"));
        QVERIFY(dialog.canSubmit());
        gs::waitFor(DialogConnectModel::handleCode(QPointer(&dialog), dialog.code()));
        QTRY_VERIFY(dialog.wrongCode());
        QVERIFY(screen.alerts.isEmpty());
        dialog.setCode(QStringLiteral("NOPE1"));
        QVERIFY(!dialog.wrongCode());
        dialog.setCode(QString());
        QVERIFY(!dialog.canSubmit());
    }

    // The confirmation names the fetched payload's restaurant; declining it
    // keeps the stored pairing as it was.
    void decliningStoresNothing()
    {
        test::Fixture f;
        useBackEnd(f);
        registry().get<ServicePayloads>().setData(RootPayload::fromJson(payloadWithRestaurant(QStringLiteral("T-old"), QStringLiteral("Старый"))));
        Screen screen;
        // The operator presses the other button on every alert, so the confirmation comes back
        // without a result.
        screen.pressMain = [](const AlertRequest &) { return false; };
        screen.mount();
        DialogConnectModel dialog(registry().get<ServiceDialogs>().connectModelLinks());
        dialog.setCode(QStringLiteral("K7Q2"));
        gs::waitFor(DialogConnectModel::handleCode(QPointer(&dialog), dialog.code()));
        QTRY_COMPARE(screen.alerts.size(), 1);
        const AlertRequest &confirm = screen.alerts.first();
        QCOMPARE(confirm.title, toString(AppTranslates::connectConfirmTitle));
        QVERIFY2(confirm.message->contains(QStringLiteral("Новый ресторан")), qPrintable(*confirm.message));
        QCOMPARE(confirm.onButtonTapResult, QStringLiteral("true"));
        QCOMPARE(confirm.secondaryButtonText, toString(AppTranslates::buttonCancel));
        // Something that must not happen cannot be polled for. The event loop gets 50 ms in which
        // a late store or a cleared back stack would show, and then the old pairing is checked.
        QTest::qWait(50);
        QCOMPARE(registry().get<ServicePayloads>().data()->payload.connection.terminal_id, QStringLiteral("T-old"));
        // The typed code stays in the field, so the operator can submit it again without typing it
        // anew.
        QCOMPARE(dialog.code(), QStringLiteral("K7Q2"));
        QCOMPARE(screen.clears, 0);
    }

    // The token request fails: the operator sees the pipeline's alert for
    // it (not silence), the failure is logged, and no lookup is made.
    void tokenFailureShowsTheDefaultAlert()
    {
        test::Fixture f;
        // Just the token address leads to a closed port. The payload service stays reachable at
        // the simulator, so a lookup made in spite of the failure would appear among its requests.
        useBackEnd(f, test::closedPortUrl());
        Screen screen;
        screen.mount();
        DialogConnectModel dialog(registry().get<ServiceDialogs>().connectModelLinks());
        dialog.setCode(QStringLiteral("K7Q2"));
        gs::waitFor(DialogConnectModel::handleCode(QPointer(&dialog), dialog.code()));
        QTRY_COMPARE(screen.alerts.size(), 1);
        QCOMPARE(screen.alerts.first().title, RequestTexts::errorConnection());
        QVERIFY(screen.alerts.first().isError);
        QVERIFY(!screen.alerts.first().debugMessage.isEmpty());
        QVERIFY(f.logged(QStringLiteral("Failed get new token")));
        for (const auto &request : m_sim.requests())
            QVERIFY(request.value("target", std::string()).find("/api/v1/payload/") == std::string::npos);
        QVERIFY(!dialog.wrongCode());
    }

    // Each row changes one member of a valid payload, named by a JSON pointer, and gives the new
    // value as JSON text. That is why a string carries its own quotes while the number 42 does
    // not.
    void pairingDataAtTheDoor_data()
    {
        QTest::addColumn<QByteArray>("pointer");
        // The member's new JSON; none: the member is removed.
        QTest::addColumn<QByteArray>("value");
        // The path and reason logged; none: the payload pairs.
        QTest::addColumn<QString>("refusal");
        const QByteArray terminal("/payload/connection/terminal_id");
        const QString terminalPath = QStringLiteral("payload.connection.terminal_id: ");
        const QString pathChange = QStringLiteral(", which would change the request path");
        QTest::newRow("valid payload pairs") << QByteArray() << QByteArray() << QString();
        QTest::newRow("no component_name") << QByteArray("/payload/connection/component_name") << QByteArray()
                                           << QStringLiteral("payload.connection.component_name: missing");
        QTest::newRow("terminal_id a number") << terminal << QByteArray("42") << terminalPath + QStringLiteral("not a string");
        QTest::newRow("no restaurant") << QByteArray("/payload/terminal_info/restaurant") << QByteArray()
                                       << QStringLiteral("payload.terminal_info.restaurant: missing");
        QTest::newRow("empty terminal_id") << terminal << QByteArray("\"\"") << terminalPath + QStringLiteral("empty");
        // The doubled backslash leaves a JSON escape for the tab, so the terminal id is a space, a
        // tab and a space. It is refused with the same reason as an empty one.
        QTest::newRow("blank terminal_id") << terminal << QByteArray("\" \\t \"") << terminalPath + QStringLiteral("empty");
        QTest::newRow("terminal_id a/b") << terminal << QByteArray("\"a/b\"") << terminalPath + QStringLiteral("holds \"/\"") + pathChange;
        QTest::newRow("terminal_id with ?") << terminal << QByteArray("\"T-1?all=1\"") << terminalPath + QStringLiteral("holds \"?\"") + pathChange;
        QTest::newRow("terminal_id with #") << terminal << QByteArray("\"T-1#x\"") << terminalPath + QStringLiteral("holds \"#\"") + pathChange;
        QTest::newRow("terminal_id ..") << terminal << QByteArray("\"..\"") << terminalPath + QStringLiteral("holds \"..\"") + pathChange;
        QTest::newRow("component_name a/b") << QByteArray("/payload/connection/component_name") << QByteArray("\"c/d\"")
                                            << QStringLiteral("payload.connection.component_name: holds \"/\"") + pathChange;
    }

    // A payload answer without a usable pairing says the data is invalid
    // (not the network), logs where it failed (not the answer), and stores
    // nothing; a good one still pairs.
    void pairingDataAtTheDoor()
    {
        QFETCH(QByteArray, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QString, refusal);
        test::Fixture f;
        useBackEnd(f);
        // Added to the simulator beside the code from init(), under a code of its own, so the
        // changed payload is what the lookup for this code returns.
        m_sim.addCodes(Json{{"D00R", test::changedMember(payloadWithRestaurant(QStringLiteral("T-door"), QStringLiteral("Ресторан у двери")), pointer, value)}});
        Screen screen;
        screen.mount();
        DialogConnectModel dialog(registry().get<ServiceDialogs>().connectModelLinks());
        submitCode(dialog, QStringLiteral("D00R"));
        if (refusal.isEmpty()) {
            QTRY_VERIFY(registry().get<ServicePayloads>().data().has_value());
            QCOMPARE(screen.alerts.first().title, toString(AppTranslates::connectConfirmTitle));
            QCOMPARE(registry().get<ServicePayloads>().data()->payload.connection.terminal_id, QStringLiteral("T-door"));
            QVERIFY(!f.logged(QStringLiteral("Pairing data refused")));
            return;
        }
        QTRY_COMPARE(screen.alerts.size(), 1);
        const AlertRequest &alert = screen.alerts.first();
        QCOMPARE(alert.title, toString(AppTranslates::dialogConnectErrorData));
        QCOMPARE(alert.title, QStringLiteral("Данные подключения некорректны"));
        QVERIFY(alert.isError);
        QVERIFY(!dialog.wrongCode());
        // Gives a late store or connect request time to happen before the checks that there was
        // none. Memory and storage are both looked at, since a payload left in storage alone would
        // outlive the display's restart.
        QTest::qWait(50);
        QVERIFY(!registry().get<ServicePayloads>().data());
        QVERIFY(!f.storage().getStringNullable(QString::fromLatin1(ServicePayloads::keyPayload)));
        for (const auto &request : m_sim.requests())
            QVERIFY(request.value("target", std::string()).find("/connect") == std::string::npos);

        // The refusal is looked up in the kept log history, where level and error stand apart from
        // the message. The error is compared by its ending because other text may come before the
        // path and reason.
        const auto history = registry().get<LimitedConsoleOutput>().getCash();
        const auto line = std::find_if(history.begin(), history.end(),
                                       [](const auto &e) { return e.origin.message == QStringLiteral("[DialogConnectModel.handleCode] Pairing data refused"); });
        QVERIFY(line != history.end());
        QCOMPARE(line->origin.level, LogLevel::Error);
        // A failed QVERIFY2 leaves the test, so the error is known to be there when the next line
        // dereferences it.
        QVERIFY2(line->origin.error && line->origin.error->endsWith(refusal), qPrintable(line->origin.error.value_or(QString())));
        QVERIFY(!line->origin.error->contains(QStringLiteral("Ресторан у двери")));
    }

    // A payload service that cannot be reached keeps the connection text.
    void payloadServiceAwayKeepsTheConnectionText()
    {
        test::Fixture f;
        // The token request still goes to the simulator and succeeds; the payload lookup is the
        // step that fails. The PIN is spelled out just to reach the last parameter.
        useBackEnd(f, {}, QStringLiteral("2580"), test::closedPortUrl());
        Screen screen;
        screen.mount();
        DialogConnectModel dialog(registry().get<ServiceDialogs>().connectModelLinks());
        submitCode(dialog, QStringLiteral("K7Q2"));
        QTRY_COMPARE(screen.alerts.size(), 1);
        QCOMPARE(screen.alerts.first().title, RequestTexts::errorConnection());
        QVERIFY(!f.logged(QStringLiteral("Pairing data refused")));
        QVERIFY(!registry().get<ServicePayloads>().data());
    }

    // A connect the terminals service refuses: its alert, the payload kept
    // (the next start connects without a code), the dialog left open.
    void refusedConnectKeepsThePayload()
    {
        test::Fixture f;
        useBackEnd(f);
        // One answer of 500, for a request to the connect path. The token and payload requests
        // before it are not touched, so the flow gets as far as the confirmation and the stored
        // payload.
        m_sim.failNext(1, 500, "/connect");
        Screen screen;
        screen.mount();
        DialogConnectModel dialog(registry().get<ServiceDialogs>().connectModelLinks());
        dialog.setCode(QStringLiteral("K7Q2"));
        gs::waitFor(DialogConnectModel::handleCode(QPointer(&dialog), dialog.code()));
        // The first alert is the confirmation, which the default pressMain accepts, and the second
        // is the refused connect.
        QTRY_COMPARE(screen.alerts.size(), 2);
        QVERIFY(screen.alerts.last().isError);
        QTRY_VERIFY(registry().get<ServicePayloads>().data().has_value());
        QCOMPARE(registry().get<ServicePayloads>().data()->payload.connection.terminal_id, QStringLiteral("T-code"));
        QCOMPARE(screen.clears, 0);
        QVERIFY(screen.dialogs.isEmpty());
    }

    void statusMessage_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("message");
        // The hyphen of T-9 is expected as a non-breaking one (U+2011), so the number is not split
        // between lines, and U+2028 is the line break inside the text. An escape takes exactly
        // four hex digits, so the 9 after it is the terminal's own digit.
        QTest::newRow("paired") << true << QStringLiteral("Терминал №T\u20119\u2028в ресторане Ресторан");
        // Without a payload both names are left out, and the text ends without the space that
        // would have stood before the restaurant.
        QTest::newRow("no payload: both empty") << false << QStringLiteral("Терминал №\u2028в ресторане");
    }
    void statusMessage()
    {
        QFETCH(bool, paired);
        QFETCH(QString, message);
        test::Fixture f;
        useBackEnd(f);
        if (paired)
            registry().get<ServicePayloads>().setData(RootPayload::fromJson(test::rootPayloadJson(QStringLiteral("T-9"))));
        const AlertRequest status = registry().get<ServiceDialogs>().statusAlert();
        QCOMPARE(status.routeName, QStringLiteral("status"));
        QCOMPARE(*status.message, message);
        QCOMPARE(status.title, toString(AppTranslates::connectSuccessTitle));
        QVERIFY(!status.isError);
        // The staff see what this deployment switched off (here: both).
        QCOMPARE(status.debugMessage, QStringLiteral("отчёты об ошибках: выключены\nотправка логов: выключена"));
    }

    // A pairing payload is outside input: the confirmation and the status
    // name a restaurant of a million characters by its bound's worth and "…".
    void longRestaurantNameIsBounded()
    {
        test::Fixture f;
        useBackEnd(f);
        const QChar letter(0x0411);
        const RootPayload payload = RootPayload::fromJson(payloadWithRestaurant(QStringLiteral("T-1"), QString(1000000, letter)));
        for (const AlertRequest &alert : {ServiceDialogs::connectConfirmAlert(payload), registry().get<ServiceDialogs>().statusAlert(payload)}) {
            QVERIFY(alert.message);
            // The ellipsis takes one place of the bound, which leaves kName - 1 letters. The count
            // is case-sensitive and covers the whole message, so the chosen capital letter must
            // not occur in the fixed text around the name.
            QCOMPARE(alert.message->count(letter), textBound::kName - 1);
            QVERIFY(alert.message->contains(QString(letter) + QChar(0x2026)));
        }
    }

    void disconnect_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    // Confirmed: pairing, connect answer and order go, the display's own id
    // and token stay, and the connect dialog comes back not cancelable.
    void disconnect()
    {
        QFETCH(bool, confirmed);
        test::Fixture f;
        useBackEnd(f);
        // A token has to exist before the disconnect; otherwise the check that it stays would have
        // nothing to look at.
        gs::waitFor(registry().get<ServiceAuth>().getNewToken(false));
        registry().get<ServicePayloads>().setData(RootPayload::fromJson(test::rootPayloadJson(QStringLiteral("T-9"))));
        auto &terminals = registry().get<ServiceTerminals>();
        ConnectResponse answer;
        answer.id = QStringLiteral("c1");
        answer.rabbitMqConfig = {"u", "broker-pw", "/", "127.0.0.1", "5672"};
        answer.config.data = TerminalConfigData{30, QStringLiteral("1234")};
        // The connect answer is put in directly, without a request to the simulator, so the test
        // starts from a connected display whatever the connect path does.
        terminals.setData(answer);
        registry().get<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(R"({"terminalId":"T-9","orderOpened":true})")));
        // Read before the disconnect, to be compared with the id afterwards.
        const QString terminalId = terminals.terminalId();
        QVERIFY(terminals.connectData().has_value());
        Screen screen;
        screen.pressMain = [confirmed](const AlertRequest &) { return confirmed; };
        screen.mount();

        gs::waitFor(registry().get<ServiceDialogs>().disconnect());
        QCOMPARE(screen.alerts.size(), 1);
        QVERIFY(screen.alerts.first().message->contains(QStringLiteral("Ресторан")));
        QCOMPARE(bool(registry().get<ServicePayloads>().data()), !confirmed);
        QCOMPARE(bool(terminals.connectData()), !confirmed);
        QCOMPARE(bool(registry().get<ServiceAppContext>().context()), !confirmed);
        // The stored copy has to go together with the one in memory, or the next start would find
        // the old pairing again.
        QCOMPARE(registry().get<ToolsStorage>().getStringNullable(QString::fromLatin1(ServicePayloads::keyPayload)).has_value(), !confirmed);
        QCOMPARE(terminals.terminalId(), terminalId);
        QVERIFY(registry().get<ServiceAuth>().isContainsToken());
        QCOMPARE(screen.clears, confirmed ? 1 : 0);
        if (confirmed) {
            // Polled, because the connect dialog may open after disconnect() has returned.
            QTRY_COMPARE(screen.dialogs.size(), 1);
            QCOMPARE(screen.dialogs.first().routeName, QStringLiteral("connect"));
            QVERIFY(!screen.dialogs.first().isCancelable);
        } else {
            QVERIFY(screen.dialogs.isEmpty());
        }
    }

    void settingsAction_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QVariant>("pinResult");
        QTest::addColumn<QStringList>("shown");
        const QVariant accepted(QStringLiteral("true"));
        // With no PIN anywhere the PIN dialog still stands in the way (and accepts nothing).
        QTest::newRow("no PIN, unpaired: shut") << "" << false << QVariant() << QStringList{"settings_pin"};
        QTest::newRow("no PIN, paired: shut") << "" << true << QVariant() << QStringList{"settings_pin"};
        QTest::newRow("PIN accepted, paired") << "2580" << true << accepted << QStringList{"settings_pin", "status"};
        QTest::newRow("PIN accepted, unpaired") << "2580" << false << accepted << QStringList{"settings_pin", "connect"};
        // A tap on the background answers with the boolean true, while an accepted PIN answers
        // with the string "true". The two must not be taken for each other, or a tap beside the
        // dialog would open the settings.
        QTest::newRow("closed by the background") << "2580" << true << QVariant(true) << QStringList{"settings_pin"};
        QTest::newRow("closed by back") << "2580" << true << QVariant() << QStringList{"settings_pin"};
    }
    void settingsAction()
    {
        QFETCH(QString, pin);
        QFETCH(bool, paired);
        QFETCH(QVariant, pinResult);
        QFETCH(QStringList, shown);
        test::Fixture f;
        useBackEnd(f, {}, pin);
        if (paired)
            registry().get<ServicePayloads>().setData(RootPayload::fromJson(test::rootPayloadJson(QStringLiteral("T-9"))));
        registry().get<ScreenHomeModel>().firstShown();
        Screen screen;
        // The status alert is declined, so no further step follows from it and the list of routes
        // ends there.
        screen.pressMain = [](const AlertRequest &) { return false; };
        // The PIN dialog gets the row's answer; any other dialog is closed without a result.
        screen.dialogResult = [pinResult](const DialogRequest &d) { return d.routeName == QLatin1String("settings_pin") ? pinResult : QVariant(); };
        screen.mount();
        gs::waitFor(registry().get<ServiceDialogs>().onTapSettings());
        QStringList routes;
        // Dialogs are listed first and alerts after them, not by time. This still matches what the
        // operator sees, because the status alert comes after the PIN dialog. Opened from the
        // settings, the connect dialog can be cancelled, unlike the one after a disconnect.
        for (const auto &d : screen.dialogs) {
            routes << d.routeName;
            if (d.routeName == QLatin1String("connect") || d.routeName == QLatin1String("settings_pin"))
                QVERIFY(d.isCancelable);
        }
        routes << screen.routes();
        QCOMPARE(routes, shown);
        QCOMPARE(int(f.messages().filter(QStringLiteral("No settings PIN configured")).size()), pin.isEmpty() ? 1 : 0);
    }

    // No PIN from the terminal nor from the deployment: the dialog says so
    // and no code opens it, not even after the first refusal; it says so
    // once in the log however often someone tries.
    void pinDialogWithoutAnyPinAcceptsNothing()
    {
        test::Fixture f;
        useBackEnd(f, {}, QString());
        DialogSettingsPinModel model(registry().get<ServiceDialogs>().settingsPinModelLinks());
        const QString noPin = toString(AppTranslates::settingsPinNotConfigured);
        QCOMPARE(model.errorText(), noPin);
        for (const QString &code : {QStringLiteral("0000"), QStringLiteral("2580")}) {
            model.edit(QString(), 0, 0, code, 4, 4);
            // The field still takes the digits, but the edit does not clear this error as it
            // clears the one for a wrong PIN.
            QCOMPARE(model.code(), code);
            QCOMPARE(model.errorText(), noPin);
            QVERIFY(!model.submit());
            QCOMPARE(model.errorText(), noPin);
            // Selects all four digits and replaces them with nothing, so the next code starts from
            // an empty field.
            model.edit(code, 0, 4, QString(), 0, 0);
        }
        // Without a configured PIN a refusal is not a wrong attempt, so trying again and again
        // starts no lockout.
        QCOMPARE(registry().get<SettingsPinGuard>().wrongInARow(), 0);
        registry().get<ScreenHomeModel>().firstShown();
        Screen screen;
        screen.mount();
        // Asked twice on purpose: together with the model used above, these are several occasions
        // to log the missing PIN, and the check below still expects one line.
        gs::waitFor(registry().get<ServiceDialogs>().confirmSettingsPin());
        gs::waitFor(registry().get<ServiceDialogs>().confirmSettingsPin());
        QCOMPARE(int(f.messages().filter(QStringLiteral("No settings PIN configured")).size()), 1);
    }
};

// The models are tested without their views, so an application object without a GUI is enough. The
// moc file is included below because the class with Q_OBJECT is declared in this source and not in
// a header.
QTEST_GUILESS_MAIN(TstServiceDialogs)
#include "tst_service_dialogs.moc"
