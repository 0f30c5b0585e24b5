// Bringing the display into service from the home screen, against pos-sim:
// each failing step ends in one retry alert, and the alert's button starts
// over; the service controls hide themselves after 5 seconds.
#include "back_end_fixture.h"

#include "api/refresh_token_interceptor.h"
#include "api/request_texts.h"
#include "api/terminals_rest_client.h"
#include "async.h"
#include "home/screen_home_model.h"
#include "kiosk/start_guard.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_device.h"
#include "services/service_terminals.h"
#include "service/dialog_connect_model.h"
#include "service/service_dialogs.h"
#include "tools/navigator.h"
#include "tools/tools_progress_indicator.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>

using namespace gs;

namespace {

const QString kPassword = QStringLiteral("home-test-password");

void registerTerminals()
{
    registry().registerLazySingleton<ServiceDialogs>([] { return std::make_shared<ServiceDialogs>(dialogsLinks()); });
    test::registerTerminals();
}

// The back end at `url`, and the display paired with terminal "T-home".
void registerPairedBackEnd(const QString &url)
{
    test::registerBackEnd(test::backEndConfig(url, kPassword));
    registerTerminals();
    registry().get<ServiceTerminals>().init();
    registry().get<ServicePayloads>().setData(RootPayload::fromJson(test::rootPayloadJson(QStringLiteral("T-home"), 1)));
}

// An alert that stays up until someone closes it through the navigator.
class StandingAlert : public QObject {
    Q_OBJECT
public:
    QList<AlertRequest> shown;
    QStringList closedTags;
    void install()
    {
        auto &navigator = registry().get<Navigator>();
        navigator.setPresenter([this](AlertRequest alert) -> QCoro::Task<AlertOutcome> {
            shown << alert;
            co_await qCoro(this, &StandingAlert::closed);
            co_return AlertOutcome{};
        });
        navigator.setAlertCloser([this](const QString &tag) {
            closedTags << tag;
            Q_EMIT closed();
        });
    }
Q_SIGNALS:
    void closed();
};

} // namespace

class TstScreenHome : public QObject {
    Q_OBJECT

    test::PosSimProcess m_sim;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sim.start(kPassword)); }
    void init() { m_sim.reset(); }

    void failedStepOffersARetry_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("tokenServiceUp");
        QTest::addColumn<QString>("failPath");
        QTest::addColumn<QString>("logText");
        QTest::addColumn<bool>("safeMode");
        QTest::newRow("not paired: no request") << false << true << QString() << QString() << false;
        QTest::newRow("token refused") << true << false << QString() << QStringLiteral("Failed get new token") << false;
        QTest::newRow("connect refused") << true << true << QStringLiteral("/connect") << QStringLiteral("Failed connect to terminals") << false;
        // After crashed starts the stored pairing does not connect by itself.
        QTest::newRow("safe mode, paired: no request") << true << true << QString() << QString() << true;
    }

    void failedStepOffersARetry()
    {
        QFETCH(bool, paired);
        QFETCH(bool, tokenServiceUp);
        QFETCH(QString, failPath);
        QFETCH(QString, logText);
        QFETCH(bool, safeMode);
        test::Fixture f;
        f.storage();
        if (safeMode) {
            for (int start = 0; start <= StartGuard::kCrashLimit; ++start) {
                auto guard = std::make_shared<StartGuard>(f.dir.filePath(QStringLiteral("start")));
                guard->begin();
                guard->recordError(LogEvent{LogLevel::Error, QStringLiteral("Failed get new token"), QStringLiteral("refused"), {}});
                registry().registerSingleton<StartGuard>(guard);
            }
            QVERIFY(registry().get<StartGuard>().isSafeMode());
        }
        test::registerBackEnd(test::backEndConfig(m_sim.url(), kPassword, tokenServiceUp ? QString() : test::closedPortUrl()));
        registerTerminals();
        registry().get<ServiceTerminals>().init();
        if (paired)
            registry().get<ServicePayloads>().setData(RootPayload::fromJson(test::rootPayloadJson(QStringLiteral("T-home"), 1)));
        // The terminals service refuses twice: the first run and its retry.
        if (!failPath.isEmpty())
            m_sim.failNext(2, 500, failPath.toStdString());

        QList<AlertRequest> alerts;
        registry().get<Navigator>().setPresenter([&alerts](AlertRequest alert) -> QCoro::Task<AlertOutcome> {
            alerts << alert;
            // The button once; then the alert is closed some other way.
            co_return AlertOutcome{QVariant(), alerts.size() == 1};
        });
        QList<DialogRequest> dialogs;
        registry().get<Navigator>().setDialogPresenter([&dialogs](DialogRequest dialog) -> QCoro::Task<QVariant> {
            dialogs << dialog;
            co_return QVariant();
        });
        QSignalSpy progress(&registry().get<ToolsProgressIndicator>(), &ToolsProgressIndicator::entriesChanged);
        ScreenHomeModel home(homeLinks());
        home.firstShown();
        gs::waitFor(home.checkConfig());

        if (logText.isEmpty()) {
            // Pairing goes on in the connect dialog, which only a code closes.
            QCOMPARE(dialogs.size(), 1);
            QCOMPARE(dialogs.first().routeName, QStringLiteral("connect"));
            QVERIFY(!dialogs.first().isCancelable);
            QVERIFY(alerts.isEmpty());
            QCOMPARE(m_sim.tokenRequests(), 0);
            QCOMPARE(progress.size(), 0);
            // The dialog tells why it is there, only in safe mode.
            const QString startError = DialogConnectModel(registry().get<ServiceDialogs>().connectModelLinks()).startError();
            QCOMPARE(startError.contains(QStringLiteral("Failed get new token: refused")), safeMode);
            return;
        }
        // The token is fetched under the progress overlay, as is the connect.
        QVERIFY(progress.size() > 0);
        QTRY_COMPARE(alerts.size(), 2);
        QCOMPARE(int(f.messages().filter(logText).size()), 2);
        const AlertRequest &alert = alerts.first();
        QCOMPARE(alert.title, RequestTexts::errorUnknown());
        QCOMPARE(alert.buttonText, RequestTexts::alertRepeat());
        QVERIFY(alert.isError);
        QVERIFY(!alert.isCancelable);
        QVERIFY(!alert.debugMessage.isEmpty());
        QVERIFY(!alert.message);
    }

    // The first frame can ask twice (a threaded render loop queues a second
    // frame's call before the first disconnects): the second ask is no
    // second start, and once the first is over a new one starts again.
    void secondAskWhileStartingStartsNothing()
    {
        test::Fixture f;
        f.storage();
        registerPairedBackEnd(m_sim.url());
        registry().get<Navigator>().setPresenter([](AlertRequest) -> QCoro::Task<AlertOutcome> { co_return AlertOutcome{}; });
        const int before = m_sim.connects();
        const auto connects = [this, before] { return m_sim.connects() - before; };
        ScreenHomeModel home(homeLinks());
        home.firstShown();
        auto first = home.checkConfig();
        gs::waitFor(home.checkConfig());
        gs::waitFor(std::move(first));
        QCOMPARE(m_sim.tokenRequests(), 1);
        QCOMPARE(connects(), 1);
        QCOMPARE(int(f.messages().filter(QStringLiteral("Start-up already in progress")).size()), 1);

        gs::waitFor(home.checkConfig());
        QCOMPARE(connects(), 2);
    }

    // Nobody presses the retry button in a restaurant at night: a failed start
    // is tried again by itself after 5 s, 10 s, 20 s (±20 %), behind the one
    // alert, which the first try that gets through puts away (here the
    // pairing was forgotten meanwhile, so the connect dialog takes over: a
    // real connect needs the broker and is tried end to end); each try is
    // counted, and nothing is tried after that.
    void failedStartRetriesByItself()
    {
        test::Fixture f;
        f.storage();
        registerPairedBackEnd(m_sim.url());
        StandingAlert alert;
        alert.install();
        QList<DialogRequest> dialogs;
        registry().get<Navigator>().setDialogPresenter([&dialogs](DialogRequest dialog) -> QCoro::Task<QVariant> {
            dialogs << dialog;
            co_return QVariant();
        });
        // Connect requests, refused or not.
        const auto connects = [this] {
            int n = 0;
            for (const Json &request : m_sim.requests())
                n += request.value("target", std::string()).find("/connect") != std::string::npos;
            return n;
        };
        m_sim.failNext(3, 503, "/connect");
        ScreenHomeModel home(homeLinks());
        home.firstShown();
        detach(home.checkConfig());
        QTRY_COMPARE(alert.shown.size(), 1);
        QCOMPARE(alert.shown.first().buttonText, RequestTexts::alertRepeat());
        QCOMPARE(int(f.messages().filter(QStringLiteral("Start-up retry 1 in ")).size()), 1);

        const QList<int> longestSeconds{6, 12, 24};
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const QString tried = QStringLiteral("Start-up retry %1: trying again").arg(attempt);
            if (attempt == 3)
                registry().get<ServicePayloads>().clear();
            // Just before the shortest pause nothing is tried.
            f.clock->advance(Millis(longestSeconds[attempt - 1] * 1000 * 4 / 6 - 1));
            QTest::qWait(50);
            QCOMPARE(int(f.messages().filter(tried).size()), 0);
            f.clock->advance(Millis(longestSeconds[attempt - 1] * 1000 * 2 / 6 + 1));
            QTRY_COMPARE(int(f.messages().filter(tried).size()), 1);
            if (attempt < 3) {
                QTRY_COMPARE(connects(), attempt + 1);
                QTRY_COMPARE(int(f.messages().filter(QStringLiteral("Start-up retry %1 in ").arg(attempt + 1)).size()), 1);
            }
        }
        QTRY_COMPARE(alert.closedTags, QStringList{QString::fromLatin1(ScreenHomeModel::kStartAlertTag)});
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().routeName, QStringLiteral("connect"));
        // However many tries failed, the guest saw one alert.
        QCOMPARE(alert.shown.size(), 1);
        QCOMPARE(int(f.messages().filter(QStringLiteral("Start-up succeeded after 3 automatic retries")).size()), 1);
        QVERIFY(registry().get<ServiceConnectionHealth>().windowSummary().contains(QStringLiteral("повторыЗапуска[3]")));
        f.clock->advance(std::chrono::minutes(10));
        QTest::qWait(50);
        QCOMPARE(connects(), 3);
        QCOMPARE(int(f.messages().filter(QStringLiteral("trying again")).size()), 3);
    }

    // A request refused for an expired token is logged as refused before it
    // is repeated with a new token.
    void refusalIsLoggedBeforeTheRepeat()
    {
        test::Fixture f;
        f.storage();
        registerPairedBackEnd(m_sim.url());
        gs::waitFor(registry().get<ServiceAuth>().getNewToken(false));
        m_sim.expireTokens();
        SubscribeOptions options;
        options.isShowDefaultErrors = false;
        const auto answer = gs::waitFor(registry().get<ServiceTerminals>().sendSubscribe(options));
        QVERIFY(answer && answer->isSuccess());
        QCOMPARE(m_sim.tokenRequests(), 2);
        const QStringList refused = f.messages().filter(QStringLiteral("] ERROR 401 headers["));
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().contains(QStringLiteral("/tasks")), qPrintable(refused.first()));
    }

    void serviceControlsHideAfterFiveSeconds()
    {
        test::Fixture f;
        ScreenHomeModel home(homeLinks());
        home.onDoubleTap();
        QVERIFY(home.serviceControls());
        f.clock->advance(Millis(4999));
        QVERIFY(home.serviceControls());
        f.clock->advance(Millis(1));
        QVERIFY(!home.serviceControls());

        // A second double tap hides them at once, and nothing fires later.
        home.onDoubleTap();
        f.clock->advance(Millis(3000));
        home.onDoubleTap();
        QVERIFY(!home.serviceControls());
        QSignalSpy changes(&home, &ScreenHomeModel::serviceControlsChanged);
        f.clock->advance(Millis(10000));
        QCOMPARE(changes.size(), 0);
    }

    void cleanupTestCase() { m_sim.stop(); }
};

QTEST_GUILESS_MAIN(TstScreenHome)
#include "tst_screen_home.moc"
