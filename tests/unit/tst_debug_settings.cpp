// The debug settings screen's decisions: the slow-request hook, the preset
// and theme overrides, and loading a build configuration from a back end of
// the developer's choosing (pos-sim) — a failed load changes nothing, a good
// one is applied and its keys survive a restart without the secret ever
// reaching the plain preferences file or the log.
#include "active_design.h"
#include "composition.h"
#include "pos_sim_process.h"
#include "test_support.h"
#include "vorlek_test_support.h"

#include "async.h"
#include "models/events.h"
#include "rest/slow_requests.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_build_config.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "debug/screen_debug_model.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>

using namespace gs;

namespace {

// The simulator is told to expect this value and the screen has to send it. The log check further
// down repeats the part after the scheme word as its own literal, so the two must be changed
// together.
const char kSecret[] = "Api-Key dbg-7f3c9a2e51b84d06";

// Builds the smallest configuration these tests need. The title tells which document is in force,
// and the preset shows whether the design followed it.
Json document(const char *title, const char *preset)
{
    return Json{{"general_config", {{"title", title}, {"config", {{"preset", preset}}}}},
                {"localizations", Json::array()},
                {"texts_model", Json::object()}};
}

// The registry as the display builds it for these services.
struct DisplaySetup {
    // Members are built in this order and destroyed in reverse, so the fixture outlives the
    // sandbox.
    test::Fixture fixture;
    test::VorlekSandbox sandbox;

    DisplaySetup()
    {
        // The result is dropped; the call is made for its effect, ahead of the registrations
        // below.
        fixture.storage();
        auto &r = registry();
        r.registerLazySingleton<ServiceVorlekDesign>([] { return std::make_shared<ServiceVorlekDesign>(designLinks()); });
        r.registerLazySingleton<ServiceVorlekDebug>([] { return std::make_shared<ServiceVorlekDebug>(storageLink()); });
        r.registerLazySingleton<ServiceVorlekBuildConfig>([] {
            auto service = std::make_shared<ServiceVorlekBuildConfig>();
            // Passes each configuration update on to the design service. The service is looked up
            // when the callback runs, so it need not exist yet when this factory does.
            service->setOnBuildConfigUpdate([](const BuildConfig &) { registry().get<ServiceVorlekDesign>().onBuildConfigUpdate(); });
            return service;
        });
        r.registerSingleton<BuildConfigSource>(std::make_shared<BuildConfigSource>(BuildConfigSource{
            [] {
                // Hands out a pointer into the service's own configuration, or null as long as
                // none has been set.
                auto &service = registry().get<ServiceVorlekBuildConfig>();
                return service.hasBuildConfig() ? &service.getBuildConfig() : nullptr;
            },
            [] { return Localization(); }}));
        // Comes last because setting a configuration runs the update callback, which needs the
        // design service registered. Tests therefore start from the title "Shipped" and the preset
        // "basic".
        registry().get<ServiceVorlekBuildConfig>().setBuildConfig(BuildConfig::fromJson(document("Shipped", "basic")));
    }
    ServiceVorlekBuildConfig &buildConfig() { return registry().get<ServiceVorlekBuildConfig>(); }
    QString title() { return buildConfig().getBuildConfig().generalConfig.title; }
    // Every plain file the display wrote (the protected store keeps its own).
    QByteArray plainFiles()
    {
        QByteArray all;
        // Hidden files and subfolders are included, so a secret written to a dot file or a nested
        // folder is found as well.
        QDirIterator it(fixture.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }
};

// Runs `task` to its end, serving the network and moving the registry's
// virtual clock along (the progress overlay hides after a delay).
void drive(QCoro::Task<void> task, VirtualClock &clock)
{
    bool done = false;
    // The task and the flag are passed as parameters because a coroutine keeps its parameters in
    // its frame, whereas captures would vanish with this temporary lambda. The flag is a reference
    // to the local above, which the loop below watches.
    auto running = [](QCoro::Task<void> t, bool &d) -> QCoro::Task<void> {
        co_await std::move(t);
        d = true;
    }(std::move(task), done);
    QElapsedTimer waited;
    waited.start();
    // The limit of 20 seconds is real time. Each round gives network events up to 10 ms and moves
    // the virtual clock by 20 ms, so waits of both kinds make progress.
    while (!done && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.advance(Millis(20));
    }
    // A failure here returns only from drive(); the test is marked as failed but its caller
    // carries on.
    QVERIFY(done);
}

// Gives back the result of the load, or false if the task did not finish in time.
bool load(ScreenDebugModel &screen, VirtualClock &clock)
{
    bool loaded = false;
    // drive() accepts only tasks without a result, so a small coroutine stores the answer through
    // a reference. It captures nothing, for the same reason as in drive().
    drive([](ScreenDebugModel &s, bool &out) -> QCoro::Task<void> { out = co_await s.loadConfigTask(); }(screen, loaded), clock);
    return loaded;
}

} // namespace

class TstDebugSettings : public QObject {
    Q_OBJECT

    test::PosSimProcess m_sim;

    // The address comes from the running simulator, so this is useful only after initTestCase().
    QString configUrl() const { return m_sim.url() + QStringLiteral("/api/v01/config-app/app/"); }

private Q_SLOTS:
    // One simulator process serves the whole class. A test that loads a configuration therefore
    // sets its own document and secret through configBackEnd() first.
    void initTestCase() { QVERIFY(m_sim.start(QStringLiteral("unused-password"))); }
    void cleanupTestCase() { m_sim.stop(); }

    // The hook takes effect only with the switch on, a fragment given and a whole number above
    // zero as the delay. If one of them is lacking, fragment and delay are both expected to be
    // cleared.
    void slowRequestHook_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ms");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<int>("delay");

        QTest::newRow("on, fragment, delay") << true << "terminals" << "1500" << "terminals" << 1500;
        QTest::newRow("delay with spaces") << true << "terminals" << " 40 " << "terminals" << 40;
        // The text must be refused as a whole; reading it up to the comma would give a delay of 1.
        QTest::newRow("delay not a number") << true << "terminals" << "1,5" << "" << 0;
        QTest::newRow("delay 0") << true << "terminals" << "0" << "" << 0;
        QTest::newRow("negative delay") << true << "terminals" << "-5" << "" << 0;
        QTest::newRow("no fragment") << true << "" << "1500" << "" << 0;
        QTest::newRow("switch off") << false << "terminals" << "1500" << "" << 0;
    }

    void slowRequestHook()
    {
        QFETCH(bool, on);
        QFETCH(QString, url);
        QFETCH(QString, ms);
        QFETCH(QString, fragment);
        QFETCH(int, delay);

        DisplaySetup display;
        ScreenDebugModel screen(debugModelLinks());
        screen.open();
        // Each field on its own, in the order a developer fills them.
        screen.setSlowRequestsUrl(url);
        screen.setSlowRequestsMs(ms);
        screen.setSlowRequests(on);
        // These are static values shared by the whole process, so they outlast the screen model
        // that set them.
        QCOMPARE(SlowRequests::urlFragment, fragment);
        QCOMPARE(SlowRequests::delayMs, delay);
        QCOMPARE(SlowRequests::appliesTo(QStringLiteral("https://pos.example/api/terminals/subscribe")), delay > 0);

        // Stored, but not handed to the hook again by a new start.
        SlowRequests::apply(false, {}, {});
        // The display setup is still alive, so the new model reads the same storage, as it would
        // after a restart.
        ScreenDebugModel reopened(debugModelLinks());
        reopened.open();
        QCOMPARE(reopened.slowRequests(), on);
        QCOMPARE(reopened.slowRequestsUrl(), url);
        // The field comes back exactly as typed, even where the hook refused it: "1,5" and " 40 "
        // are kept unchanged.
        QCOMPARE(reopened.slowRequestsMs(), ms);
        // Holds for the rows with the switch stored as on too: opening the screen fills the fields
        // but must not slow requests down.
        QCOMPARE(SlowRequests::delayMs, 0);
    }

    void presetAndThemeChips()
    {
        DisplaySetup display;
        ScreenDebugModel screen(debugModelLinks());
        screen.open();
        // Collects the texts of all selected chips, so comparing with a one-element list also
        // proves that no second chip is marked.
        auto selected = [](const QVariantList &chips) {
            QStringList out;
            for (const QVariant &chip : chips)
                if (chip.toMap().value(QStringLiteral("selected")).toBool())
                    out << chip.toMap().value(QStringLiteral("text")).toString();
            return out;
        };
        // "Default" stands for no override; the preset in force then comes from the configuration,
        // here "basic".
        QCOMPARE(selected(screen.presetChips()), QStringList{QStringLiteral("Default")});
        QCOMPARE(screen.presetLine(), QStringLiteral("Current preset: basic"));
        QCOMPARE(screen.themeLine(), QStringLiteral("Current theme: null"));
        int posted = 0;
        // The handler writes to the local counter by reference, which is why the subscription is
        // ended before the test returns.
        auto subscription = registry().get<ToolsEventBus>().subscribe<EventDesignUpdate>([&](const EventDesignUpdate &) { ++posted; });

        screen.choosePreset(QStringLiteral("classic"));
        screen.chooseTheme(QStringLiteral("light"));
        QCOMPARE(selected(screen.presetChips()), QStringList{QStringLiteral("classic")});
        QCOMPARE(selected(screen.themeChips()), QStringList{QStringLiteral("light")});
        QCOMPARE(screen.presetLine(), QStringLiteral("Current preset: classic"));
        QCOMPARE(screen.themeLine(), QStringLiteral("Current theme: light"));
        QCOMPARE(activePresetName(), QStringLiteral("classic"));
        // One event for the preset and one for the theme.
        QCOMPARE(posted, 2);

        // Choosing "Default" must remove the stored override, not save a preset of that name.
        screen.choosePreset(QStringLiteral("Default"));
        QCOMPARE(designService().preset(), std::nullopt);
        QCOMPARE(selected(screen.presetChips()), QStringList{QStringLiteral("Default")});
        QCOMPARE(screen.presetLine(), QStringLiteral("Current preset: basic"));

        // The built-in design leaves the brand's preset out; the fields go.
        display.buildConfig().setBuildConfig(BuildConfig::fromJson(document("Brand", "modern")));
        // With no override left, the active preset follows the new configuration at once.
        QCOMPARE(activePresetName(), QStringLiteral("modern"));
        QVERIFY(screen.showsConfigLoad());
        screen.setUseDefaultConfig(true);
        // This "basic" belongs to the built-in design, since the shipped document has already been
        // replaced by the "Brand" one.
        QCOMPARE(activePresetName(), QStringLiteral("basic"));
        QVERIFY(!screen.showsConfigLoad());
        screen.setUseDefaultConfig(false);
        QCOMPARE(activePresetName(), QStringLiteral("modern"));
        subscription->unsubscribe();
    }

    // The two rows fail at different stages: the first when the back end refuses the request, the
    // second only after the document has arrived.
    void failedLoadChangesNothing_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("badDesign");
        QTest::newRow("refused secret") << "Api-Key wrong" << false;
        QTest::newRow("design the display cannot read") << QString::fromLatin1(kSecret) << true;
    }

    void failedLoadChangesNothing()
    {
        QFETCH(QString, secret);
        QFETCH(bool, badDesign);

        DisplaySetup display;
        Json served = document("Remote", "classic");
        // The served preset is "classic", so its design entry is the one spoiled, with text where
        // an object belongs.
        if (badDesign)
            served["general_config"]["config"]["design_config_classic"] = "not an object";
        // The right secret is set for both rows, so the refused row fails solely because of what
        // the screen sends.
        m_sim.configBackEnd(kSecret, served);
        auto &storage = display.fixture.storage();
        // Earlier keys are stored first, so the checks below can tell untouched values from
        // overwritten or deleted ones.
        storage.putString(QString::fromLatin1(kKeyDebugUrl), QStringLiteral("https://earlier.example/config"));
        storage.putString(QString::fromLatin1(kKeyDebugSecret), QStringLiteral("Api-Key earlier"));
        ScreenDebugModel screen(debugModelLinks());
        screen.open();
        // Typing into the fields must not store anything by itself: after the failed load the
        // storage still holds the earlier address and secret.
        screen.setUrl(configUrl());
        screen.setSecret(secret);

        QVERIFY(!load(screen, *display.fixture.clock));

        QCOMPARE(display.title(), QStringLiteral("Shipped"));
        QCOMPARE(activePresetName(), QStringLiteral("basic"));
        QVERIFY(!display.buildConfig().useDebugUrl());
        QCOMPARE(storage.getString(QString::fromLatin1(kKeyDebugUrl)), QStringLiteral("https://earlier.example/config"));
        QCOMPARE(storage.getString(QString::fromLatin1(kKeyDebugSecret)), QStringLiteral("Api-Key earlier"));
        QCOMPARE(display.fixture.levelOf(QStringLiteral("Failed update build config")), std::optional(LogLevel::Error));
        // The progress overlay must also close on the failure path, or it would keep covering the
        // screen.
        QVERIFY(!registry().get<ToolsProgressIndicator>().isVisible());
    }

    void loadedConfigIsAppliedAndItsKeysKept()
    {
        Json served = document("Remote", "classic");
        m_sim.configBackEnd(kSecret, served);
        QTemporaryDir keep;
        {
            DisplaySetup display;
            // Created before the load so that the notice is counted.
            QSignalSpy notices(&registry().get<ToolsFlushbar>(), &ToolsFlushbar::shown);
            ScreenDebugModel screen(debugModelLinks());
            screen.open();
            QVERIFY(screen.url().isEmpty());
            QVERIFY(!screen.canUseBuiltInConfig());
            screen.setUrl(configUrl());
            screen.setSecret(QString::fromLatin1(kSecret));

            QVERIFY(load(screen, *display.fixture.clock));

            QCOMPARE(display.title(), QStringLiteral("Remote"));
            QCOMPARE(activePresetName(), QStringLiteral("classic"));
            QVERIFY(display.buildConfig().useDebugUrl());
            QCOMPARE(display.buildConfig().debugUrl(), configUrl());
            QCOMPARE(notices.size(), 1);
            // The first recorded signal's first argument is the text of the notice.
            QCOMPARE(notices.first().first().toString(), QString::fromUtf8(ScreenDebugModel::kConfigUpdated));
            // Searches the raw bytes for the full header value; the log check after it looks for
            // the key alone, so a line that leaves out the scheme word is caught as well.
            QVERIFY(!display.plainFiles().contains(kSecret));
            for (const QString &line : display.fixture.messages())
                QVERIFY2(!line.contains(QLatin1String("dbg-7f3c9a2e51b84d06")), qPrintable(line));
            // The built-in configuration is offered only with a shipped file.
            QVERIFY(!screen.canUseBuiltInConfig());
            // The same screen model must notice the new file without being opened again.
            display.sandbox.package(QStringLiteral("assets/build_config.json"), QByteArray::fromStdString(document("Shipped", "basic").dump()));
            QVERIFY(screen.canUseBuiltInConfig());

            // A restart: a new store over the same folder fills the fields again.
            registry().unregister<ToolsStorage>();
            const QString folder = display.fixture.dir.path();
            // The folder path is captured by value because the factory runs later, on first use.
            registry().registerLazySingleton<ToolsStorage>([folder] { return std::make_shared<ToolsStorage>(folder); });
            display.fixture.storage();
            ScreenDebugModel reopened(debugModelLinks());
            reopened.open();
            QCOMPARE(reopened.url(), configUrl());
            QCOMPARE(reopened.secret(), QString::fromLatin1(kSecret));

            // Back to the shipped configuration: keys gone, the application closes.
            int quits = 0;
            // The quit action is shared by all screen models. It is replaced by a counter so that
            // the test process keeps running, and put back before the counter goes out of scope.
            const auto quit = ScreenDebugModel::quitApplication();
            ScreenDebugModel::quitApplication() = [&quits] { ++quits; };
            drive(reopened.useBuiltInConfigTask(), *display.fixture.clock);
            ScreenDebugModel::quitApplication() = quit;
            QCOMPARE(quits, 1);
            // The packaged document written above carries this title, so the remote configuration
            // is no longer in force.
            QCOMPARE(display.title(), QStringLiteral("Shipped"));
            QVERIFY(!display.buildConfig().useDebugUrl());
            QVERIFY(reopened.url().isEmpty() && reopened.secret().isEmpty());
            // The nullable getter tells a missing key from an empty string, so this proves the
            // entry was removed and not just blanked.
            QVERIFY(!display.fixture.storage().getStringNullable(QString::fromLatin1(kKeyDebugUrl)));
            QVERIFY(!display.fixture.storage().getStringNullable(QString::fromLatin1(kKeyDebugSecret)));
        }
    }
};

QTEST_GUILESS_MAIN(TstDebugSettings)

#include "tst_debug_settings.moc"
