// The service path as the operator walks it, on the display itself (its QML
// views offscreen, driven by keys and taps) against pos-sim and the test
// broker: an unpaired display asks for a code; a wrong one marks the field,
// the right one (typed as a scanner types it, Enter included) pairs,
// connects, subscribes and shows the status, then the cashier's orders;
// through the settings icon and its PIN the operator disconnects, and the
// display asks for a code again with the pairing forgotten. On the way, the
// developer's path: the bug icon's long press, the PIN, the debug settings.
#include "active_design.h"
#include "broker_script.h"
#include "pos_sim_process.h"

#include "app.h"
#include "async.h"
#include "config/config.h"
#include "home/screen_home_model.h"
#include "registry.h"
#include "service/dialog_connect_model.h"
#include "services/service_app_context.h"
#include "services/service_auth.h"
#include "services/service_payloads.h"
#include "services/service_terminals.h"
#include "tools/tools_storage.h"
#include "views/views_entry.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExpression>
#include <QtQml/qqml.h>
#include <QStyleHints>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <fstream>

Q_IMPORT_QML_PLUGIN(GuestScreenPlugin)

namespace {

using Json = nlohmann::ordered_json;

const char kPassword[] = "e2e-service-path-password";
const char kBrokerUser[] = "gs-e2e-service";
const char kBrokerPassword[] = "e2e-service-broker-pw-R51x";
const char kSettingsPin[] = "4826";
const char kCode[] = "PAIR-2718";
// A back end that answers with a restaurant's name of a megabyte.
const char kHugeNameCode[] = "PAIR-HUGE";

Json payload()
{
    return Json{{"connection", {{"terminal_id", "T-service"}, {"component_name", "pos-plugin"}}},
                {"terminal_info",
                 {{"terminal", {{"id", "T-service"}, {"name", "Касса 3"}}},
                  {"terminal_group", {{"id", "g"}, {"name", "Зал"}}},
                  {"restaurant", {{"name", "Кафе у моря"}, {"company_name", "ООО"}, {"address", "ул. 1"}}}}}};
}


} // namespace

class TstServicePath : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    gs::test::PosSimProcess m_sim;
    QQuickWindow *m_window = nullptr;
    QStringList m_titles;

    // The view shown under that name (a dialog frame, a control), if any.
    QQuickItem *shown(const QString &name) const
    {
        const auto items = m_window->findChildren<QQuickItem *>(name);
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if ((*it)->isVisible())
                return *it;
        }
        // A page pushed by its URL hangs in the visual tree only.
        QQuickItem *found = in(m_window->contentItem(), name);
        return found && found->isVisible() ? found : nullptr;
    }
    // Made by a Repeater, an item is a visual child only: both trees are searched.
    QQuickItem *in(QQuickItem *parent, const QString &name) const
    {
        if (!parent)
            return nullptr;
        if (auto *found = parent->findChild<QQuickItem *>(name))
            return found;
        for (QQuickItem *child : parent->childItems()) {
            if (child->objectName() == name)
                return child;
            if (auto *found = in(child, name))
                return found;
        }
        return nullptr;
    }
    // A tap at the centre of `item` once it is laid out and its dialog has faded in.
    void tap(QQuickItem *item)
    {
        QVERIFY(item);
        QTRY_VERIFY(item->width() > 0 && item->height() > 0);
        for (QQuickItem *frame = item; frame; frame = frame->parentItem()) {
            if (frame->objectName().startsWith(QLatin1String("WidgetGeneralDialog_")) && frame->property("routeName").isValid())
                QTRY_COMPARE(frame->opacity(), 1.0);
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }
    // Held past the long-press time, then released.
    void longPress(QQuickItem *item)
    {
        QVERIFY(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(m_window, Qt::LeftButton, {}, centre);
        QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 400);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, centre);
    }
    void type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(gs::test::brokerPort() > 0, "the broker fixture is not running");
        QVERIFY(gs::test::brokerScript(QStringLiteral("user"), {QString::fromLatin1(kBrokerUser), QString::fromLatin1(kBrokerPassword)}));
        const QString simConfig = m_dir.filePath(QStringLiteral("pos-sim.json"));
        const Json sim = {
            {"realm", "master"},
            {"clientId", "services-cli"},
            {"userName", "virur-iziriv-idu"},
            {"codes", {{kCode, payload()}, {kHugeNameCode, [] {
                            Json huge = payload();
                            huge["terminal_info"]["restaurant"]["name"] = std::string(1024 * 1024, 'R');
                            return huge;
                        }()}}},
            {"terminals",
             {{"broker",
               {{"host", "127.0.0.1"}, {"port", gs::test::brokerPort()}, {"user", kBrokerUser}, {"password", kBrokerPassword}, {"vhost", "/"}}},
              {"sessionTimeoutMinutes", 30},
              {"settingsPin", kSettingsPin},
              {"subscribeStatus", 3},
              {"scenario", GS_SOURCE_DIR "/tools/pos-sim/scenarios/demo.json"},
              {"images", GS_SOURCE_DIR "/tools/pos-sim/images"}}}};
        QVERIFY(gs::test::writeJsonFile(simConfig, sim));
        QVERIFY(m_sim.start(QString::fromLatin1(kPassword), {QStringLiteral("--config"), simConfig}));

        gs::DeploymentSettings settings;
        for (const char *key : {"tokenServiceUrl", "payloadServiceUrl", "terminalsServiceUrl"})
            settings.set(QString::fromLatin1(key), m_sim.url());
        settings.set(QStringLiteral("authRealm"), QStringLiteral("master"));
        settings.set(QStringLiteral("authClientId"), QStringLiteral("services-cli"));
        settings.set(QStringLiteral("authPassword"), QString::fromLatin1(kPassword));
        gs::handViewsToApp();
        gs::waitFor(gs::App::start(std::make_shared<gs::ConfigProduct>(settings), {}, gs::AppOptions{.windowed = true}));
        QVERIFY(gs::App::engine() && !gs::App::engine()->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(gs::App::engine()->rootObjects().first());
        QVERIFY(m_window);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // Every order title the guest is shown, in order.
        connect(&gs::registry().get<gs::ScreenHomeModel>(), &gs::ScreenHomeModel::changed, this, [this] {
            const QString title = gs::registry().get<gs::ScreenHomeModel>().order().title;
            if (m_titles.isEmpty() || m_titles.last() != title)
                m_titles << title;
        });
    }

    void pairsByCodeThenDisconnects()
    {
        auto &reg = gs::registry();
        // Unpaired: the connect dialog, which nothing but a code closes.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("WidgetGeneralDialog_connect")), 20000);
        QQuickItem *connectFrame = shown(QStringLiteral("WidgetGeneralDialog_connect"));
        QVERIFY(!in(connectFrame, QStringLiteral("WidgetGeneralDialog_Close"))->isVisible());
        auto *model = connectFrame->findChild<gs::DialogConnectModel *>();
        QVERIFY(model);
        QTRY_VERIFY(in(connectFrame, QStringLiteral("fieldInput"))->hasActiveFocus());

        // A wrong code: the error under the field, no alert.
        type(QStringLiteral("WRONG-1"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(model->wrongCode(), 20000);
        QTRY_COMPARE(in(connectFrame, QStringLiteral("errorLine"))->property("opacity").toDouble(), 1.0);
        QVERIFY(!shown(QStringLiteral("WidgetGeneralDialog_alert")));
        QVERIFY(!reg.get<gs::ServicePayloads>().data());

        // A megabyte of restaurant name: the question comes at once, its
        // text cut to what a dialog can show; declined, nothing is stored.
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        type(QString::fromLatin1(kHugeNameCode));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("WidgetGeneralDialog_alert")), 20000);
        QQuickItem *hugeConfirm = shown(QStringLiteral("WidgetGeneralDialog_alert"));
        const QString asked = in(hugeConfirm, QStringLiteral("alertMessage"))->property("text").toString();
        QVERIFY2(asked.contains(QStringLiteral("RRRR")) && asked.size() < 2000, qPrintable(QString::number(asked.size())));
        tap(in(hugeConfirm, QStringLiteral("alertSecondButton")));
        QTRY_VERIFY(!shown(QStringLiteral("WidgetGeneralDialog_alert")));
        QVERIFY(!reg.get<gs::ServicePayloads>().data());

        // The right code, typed over the wrong one as a scanner would send it.
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        type(QString::fromLatin1(kCode));
        QVERIFY(!model->wrongCode());
        QCOMPARE(model->code(), QString::fromLatin1(kCode));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("WidgetGeneralDialog_alert")), 20000);
        QQuickItem *confirm = shown(QStringLiteral("WidgetGeneralDialog_alert"));
        QVERIFY(in(confirm, QStringLiteral("alertMessage"))->property("text").toString().contains(QStringLiteral("Кафе у моря")));
        tap(in(confirm, QStringLiteral("alertButton")));

        // Stored, connected, subscribed: the status names terminal and restaurant.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("WidgetGeneralDialog_status")), 30000);
        QVERIFY(!shown(QStringLiteral("WidgetGeneralDialog_connect")));
        QCOMPARE(reg.get<gs::ServicePayloads>().data()->payload.connection.terminal_id, QStringLiteral("T-service"));
        QVERIFY(reg.get<gs::ServiceTerminals>().connectData().has_value());
        const QString status = in(shown(QStringLiteral("WidgetGeneralDialog_status")), QStringLiteral("alertMessage"))->property("text").toString();
        // The id's hyphen is drawn as one a line does not break at.
        QVERIFY2(status.contains(QStringLiteral("T\u2011service")) && status.contains(QStringLiteral("Кафе у моря")), qPrintable(status));
        QTRY_VERIFY_WITH_TIMEOUT(reg.get<gs::ServiceTerminals>().lastSubscribeAt().has_value(), 20000);
        tap(in(shown(QStringLiteral("WidgetGeneralDialog_status")), QStringLiteral("WidgetGeneralDialog_Close")));
        QTRY_VERIFY(!shown(QStringLiteral("WidgetGeneralDialog_status")));

        // The cashier's session reaches the screen through the broker.
        httplib::Client client("127.0.0.1", m_sim.port());
        QTRY_VERIFY_WITH_TIMEOUT(Json::parse(client.Get("/__sim/terminals")->body).value("tasks", 0) >= 1, 10000);
        m_titles.clear();
        const auto played = client.Post("/__sim/scenario/play", R"({"delayMs": 300})", "application/json");
        QVERIFY(played && played->status == 202);
        QTRY_VERIFY_WITH_TIMEOUT(m_titles.filter(QStringLiteral("17")).size() >= 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(reg.get<gs::ServiceAppContext>().context()
                                     && reg.get<gs::ServiceAppContext>().context()->currentPosScreen == QStringLiteral("MainScreen"),
                                 30000);

        // An order on screen again, under which the operator double-taps.
        const Json order = {{"context",
                             {{"terminalId", "{terminal}"},
                              {"currentPosScreen", "OrderScreen"},
                              {"orderOpened", true},
                              {"order", {{"id", "e2e-service"}, {"number", "S-5"}, {"orderItems", Json::array()}}}}}};
        const auto published = client.Post("/__sim/publish", order.dump(), "application/json");
        QVERIFY(published && published->status == 200);
        QTRY_VERIFY_WITH_TIMEOUT(!m_titles.isEmpty() && m_titles.last().endsWith(QStringLiteral("S-5")), 10000);

        // The developer tools: a long press on the bug icon asks for the PIN,
        // then opens the debug settings, whose classic chip redraws the order
        // screen in classic.
        reg.get<gs::ServiceVorlekDebug>().setDebugEnabled(true);
        QTRY_VERIFY(shown(QStringLiteral("debugOverlayIcon")));
        const QImage basic = m_window->grabWindow();
        longPress(shown(QStringLiteral("debugOverlayIcon")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("WidgetGeneralDialog_settings_pin")), 10000);
        QTRY_VERIFY(in(shown(QStringLiteral("WidgetGeneralDialog_settings_pin")), QStringLiteral("code_input"))->hasActiveFocus());
        type(QString::fromLatin1(kSettingsPin));
        tap(in(shown(QStringLiteral("WidgetGeneralDialog_settings_pin")), QStringLiteral("pinButton")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("screenDebug")), 10000);
        QTRY_COMPARE(shown(QStringLiteral("screenDebug"))->x(), 0.0);
        // The mock-up settings sit in their own section.
        QVERIFY(in(in(shown(QStringLiteral("screenDebug")), QStringLiteral("figmaSection")), QStringLiteral("debugFigma")));
        tap(in(shown(QStringLiteral("screenDebug")), QStringLiteral("presetChip_classic")));
        QTRY_COMPARE(gs::activePresetName(), QStringLiteral("classic"));
        tap(in(shown(QStringLiteral("screenDebug")), QStringLiteral("debugBack")));
        QTRY_VERIFY(!shown(QStringLiteral("screenDebug")));
        QQmlExpression preset(qmlContext(m_window), m_window, QStringLiteral("GS.Design.preset"));
        QCOMPARE(preset.evaluate().toString(), QStringLiteral("classic"));
        // Drawn again in the classic colours.
        QTRY_VERIFY(m_window->grabWindow() != basic);
        reg.get<gs::ServiceVorlekDesign>().setDesignConfigType(std::nullopt);
        reg.get<gs::ServiceVorlekDebug>().setDebugEnabled(false);

        // The settings icon, behind a double tap and the terminal's PIN.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(100, 300));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(100, 300));
        QTRY_VERIFY(reg.get<gs::ScreenHomeModel>().serviceControls());
        QTRY_VERIFY(shown(QStringLiteral("settingsIcon")));
        tap(shown(QStringLiteral("settingsIcon")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("WidgetGeneralDialog_settings_pin")), 10000);
        QQuickItem *pinFrame = shown(QStringLiteral("WidgetGeneralDialog_settings_pin"));
        QTRY_VERIFY(in(pinFrame, QStringLiteral("code_input"))->hasActiveFocus());
        type(QString::fromLatin1(kSettingsPin));
        tap(in(pinFrame, QStringLiteral("pinButton")));

        // Status, its button, the confirmation: disconnected.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("WidgetGeneralDialog_status")), 10000);
        tap(in(shown(QStringLiteral("WidgetGeneralDialog_status")), QStringLiteral("alertButton")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("WidgetGeneralDialog_alert")), 10000);
        tap(in(shown(QStringLiteral("WidgetGeneralDialog_alert")), QStringLiteral("alertButton")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("WidgetGeneralDialog_connect")), 10000);
        QVERIFY(!in(shown(QStringLiteral("WidgetGeneralDialog_connect")), QStringLiteral("WidgetGeneralDialog_Close"))->isVisible());
        QVERIFY(!shown(QStringLiteral("WidgetGeneralDialog_status")));
        QVERIFY(!reg.get<gs::ServicePayloads>().data());
        QVERIFY(!reg.get<gs::ServiceTerminals>().connectData());
        auto &storage = reg.get<gs::ToolsStorage>();
        QVERIFY(!storage.getStringNullable(QString::fromLatin1(gs::ServicePayloads::keyPayload)));
        QVERIFY(!storage.getStringNullable(QString::fromLatin1(gs::ServiceTerminals::kKeyStorage)));
        // What stays: the display's own id and the token.
        QVERIFY(!reg.get<gs::ServiceTerminals>().terminalId().isEmpty());
        QVERIFY(reg.get<gs::ServiceAuth>().isContainsToken());
    }

    void cleanupTestCase()
    {
        gs::App::shutdown();
        m_sim.stop();
    }
};

int main(int argc, char *argv[])
{
    // The display's preferences and protected store live in a folder of the test's own.
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toLocal8Bit());
    qunsetenv("GUEST_SCREEN_SETTINGS");
    QCoreApplication::setOrganizationName(QStringLiteral("GuestScreen"));
    QCoreApplication::setApplicationName(QStringLiteral("guest-screen"));
    QGuiApplication app(argc, argv);
    TstServicePath test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_service_path.moc"
