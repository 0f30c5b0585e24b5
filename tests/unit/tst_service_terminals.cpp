// Terminal connect data, subscribe answers and the subscription timer, with a
// terminals service on loopback and virtual time for the timer.
#include "composition.h"
#include "rabbit_links.h"
#include "http_test_server.h"
#include "test_support.h"

#include "api/terminals_rest_client.h"
#include "async.h"
#include "config/config.h"
#include "models/errors.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_device.h"
#include "services/service_rabbit.h"
#include "services/service_terminals.h"

#include <atomic>
#include <condition_variable>

using namespace gs;

namespace {

// A terminals service on loopback that answers task and connect requests. The handlers run on the
// HTTP server's threads while the test runs on its own, so the switches a test flips and the
// counters it polls are atomic.
struct Terminals {
    test::HttpTestServer server;
    // Nothing listens on this port. The connect answer hands it out as the broker's, so a connect
    // gets a valid answer and then fails at the broker.
    std::string brokerPort = test::closedPort().toStdString();
    std::string connectPath;
    Json connectBody;
    std::atomic<int> connects{0};
    // While held, connect answers wait for it to be released.
    std::mutex gateMutex;
    std::condition_variable gate;
    // Guarded by gateMutex, as are connectPath and connectBody when the handler writes them.
    bool held = false;
    // Status 3 is answered with an order context, and any other value with an error message in the
    // result.
    std::atomic<int> taskStatus{3};
    std::atomic<int> httpStatus{200};
    std::atomic<bool> withResult{true};
    std::atomic<int> tasks{0};
    std::string lastTaskPath;

    // Both routes are registered before the server starts, so no request can arrive without a
    // handler.
    Terminals()
    {
        server.server.Post(R"(/api/v1/terminals/([^/]+)/components/([^/]+)/tasks)", [this](const httplib::Request &req, httplib::Response &res) {
            ++tasks;
            // The path in the request has no query string, so the sync parameter is added back by
            // hand for the test to compare both in one string.
            lastTaskPath = req.path + "?" + (req.has_param("sync") ? "sync=" + req.get_param_value("sync") : "");
            // The request has already been counted at this point, so failed attempts show in the
            // task counter too. The recovery test depends on that.
            if (httpStatus != 200) {
                res.status = httpStatus;
                res.set_content(R"({"detail":"plug-in offline"})", "application/json");
                return;
            }
            Json answer = {{"id", "task-1"}, {"terminal_id", "pos-1"}, {"component_key", "guest_screen"}, {"relative_expiration", 60},
                           {"method", "guest_screen_subscribe"}, {"status", taskStatus.load()}, {"updated_at", "x"}, {"created_at", "y"}};
            if (withResult) {
                answer["result"] = taskStatus == 3 ? Json{{"terminalId", "pos-1"}, {"order", {{"id", "sub-order"}}}}
                                                   : Json{{"message", "терминал занят"}};
            }
            res.set_content(answer.dump(), "application/json");
        });
        server.server.Put(R"(/api/v1/terminals/([^/]+)/components/([^/]+)/connect)", [this](const httplib::Request &req, httplib::Response &res) {
            {
                // The path and the count are recorded before the wait, so a test that sees
                // connects reach 1 knows the request is being held. Waiting releases the mutex,
                // which lets hold() and release() take it meanwhile.
                std::unique_lock lock(gateMutex);
                connectPath = req.path;
                // With exceptions switched off, a malformed body gives a discarded value instead
                // of throwing out of the handler.
                connectBody = Json::parse(req.body, nullptr, false);
                ++connects;
                gate.wait(lock, [this] { return !held; });
            }
            const Json answer = {{"id", "c1"}, {"number", 7},
                                 {"rabbit_mq_config", {{"user", "u"}, {"password", "broker-pw"}, {"vhost", "/"}, {"host", "127.0.0.1"}, {"port", brokerPort}}},
                                 {"config", {{"data", {{"session_timeout_minutes", 30}, {"settings_pin", "5150"}}}}},
                                 {"attributes", Json::array()}, {"tasks", Json::array()}};
            res.set_content(answer.dump(), "application/json");
        });
        server.start();
    }
    // Opens the gate before the members are destroyed. A handler still waiting on it would
    // otherwise keep the server from shutting down.
    ~Terminals() { release(); }
    void hold()
    {
        std::lock_guard lock(gateMutex);
        held = true;
    }
    // The flag changes under the mutex, so a handler between its check and its wait cannot miss
    // it. The notification comes after unlocking, so a woken handler does not have to wait for the
    // lock.
    void release()
    {
        {
            std::lock_guard lock(gateMutex);
            held = false;
        }
        gate.notify_all();
    }
};

// Builds a connect answer for setData without going over HTTP. With neither argument given, the
// config is left without data, which is a case of its own in the PIN test.
ConnectResponse connectData(std::optional<std::int64_t> timeout, std::optional<QString> pin)
{
    ConnectResponse c;
    c.id = "c1";
    c.rabbitMqConfig = {"u", "broker-pw", "/", "127.0.0.1", "5672"};
    if (timeout || pin)
        c.config.data = TerminalConfigData{timeout, pin};
    return c;
}

// Member order matters: the fixture is built first and destroyed last, and the service under test
// is destroyed before the HTTP server it talks to.
struct Rig {
    test::Fixture f;
    Terminals pos;
    std::shared_ptr<ServiceTerminals> terminals;
    QList<AlertRequest> alerts;

    // Registers what the service resolves from the registry, then builds the service itself by
    // hand so that a test can destroy it at will. The default PIN 4321 differs from the PINs used
    // in the answers, which shows where a returned PIN came from.
    Rig()
    {
        auto &r = registry();
        r.registerSingleton<Config>(std::make_shared<ConfigProduct>(DeploymentSettings::fromJson(R"({"defaultSettingsPin":"4321"})", "t")));
        r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(contextChangeAnnouncer()); });
        r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(diagnosticsLinks()); });
        r.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(registeredStorage()); });
        r.registerLazySingleton<ServiceRabbit>([this] {
            auto rabbit = std::make_shared<ServiceRabbit>();
            // A single attempt without a pause, so an unreachable broker fails the connect at once
            // instead of after a series of retries.
            rabbit->setClientAttemptPolicy(1, Millis(0));
            // The id is read through this when asked for. The member terminals is still null when
            // this factory is registered and is set further down.
            rabbit->setLinks(test::registryLinks({.displayId = [this] { return terminals->terminalId(); }}));
            return rabbit;
        });
        f.storage();
        auto client = std::make_shared<TerminalsRestClient>(QUrl(pos.server.url()), nullptr, errorReporterLink());
        // The link supplies a fixed pairing in place of a stored payload. Its two values end up in
        // the path of the task requests.
        terminals = std::make_shared<ServiceTerminals>(client, terminalsLinks([] {
            return std::optional<ServiceTerminals::PluginConnection>({QStringLiteral("pos-1"), QStringLiteral("guest_screen")});
        }));
        terminals->init();
    }
    // Runs the event loop until the answer is there. A failed subscribe leaves here as an
    // exception, which subscribeAnswers catches.
    std::optional<TaskResponse> subscribe(SubscribeOptions o = {}) { return gs::waitFor(terminals->sendSubscribe(o)); }
    // Gives an empty string both without a context and for a context without an order.
    QString shownOrder() const
    {
        auto c = registry().get<ServiceAppContext>().context();
        return c && c->order ? c->order->id : QString();
    }
    // Lets a fire that started in virtual time finish its real HTTP round trip.
    void settle()
    {
        // This is real time, since advancing the virtual clock does not move the loopback request.
        // It is used before checks that nothing was sent, where there is no condition to poll for.
        QTest::qWait(150);
    }
};

// How one sendConnect ended: the text of its error, empty on success.
struct ConnectRun {
    // Needed besides the text, because an empty failure alone could mean success or a connect that
    // is still running.
    bool ended = false;
    QString failure;
};

// Holds references across the suspension, so run must outlive it. The service need not: it is not
// touched after the co_await, which lets a test destroy it in the middle. An exception other than
// AppError would leave ended false, and the polling test would fail.
QCoro::Task<void> runConnect(ServiceTerminals &terminals, ConnectRun &run)
{
    try {
        co_await terminals.sendConnect(false);
    } catch (const AppError &e) {
        run.failure = e.toString();
    }
    run.ended = true;
}

} // namespace

class TstServiceTerminals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownIdAndStoredData()
    {
        Rig rig;
        const QString id = rig.terminals->terminalId();
        QVERIFY(QUuid::fromString(id).version() == QUuid::Random);
        rig.terminals->setData(connectData(30, "1111"));
        // The stored answer contains the broker password and the PIN, and neither may reach the
        // log.
        for (const QString &m : rig.f.messages()) {
            QVERIFY2(!m.contains("broker-pw") && !m.contains("1111"), qPrintable(m));
        }
        // A restart reuses the id and restores the connect data.
        ServiceTerminals again(nullptr, terminalsLinks({}));
        // init() is what reads the storage. No client is needed, as this instance sends nothing.
        again.init();
        QCOMPARE(again.terminalId(), id);
        QCOMPARE(again.getSettingsPin(), QStringLiteral("1111"));

        // A damaged stored record is dropped instead of stopping start-up.
        rig.f.storage().putString("ServiceTerminals.keyStorage", "{broken");
        ServiceTerminals third(nullptr, terminalsLinks({}));
        third.init();
        QVERIFY(!third.connectData());
        // The damaged record is also removed from the storage, so the next start does not meet it
        // again.
        QVERIFY(!rig.f.storage().getStringNullable("ServiceTerminals.keyStorage"));
    }

    // A null string in the pin column stands for a missing PIN, and "" for a PIN that was sent but
    // is empty. Both fall back to the deployment's 4321.
    void settingsPin_data()
    {
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no connect data") << false << QString() << "4321";
        QTest::newRow("config without data") << true << QString() << "4321";
        // An empty PIN from the terminal would leave the settings open: the deployment's stands in.
        QTest::newRow("empty pin") << true << "" << "4321";
        QTest::newRow("pin") << true << "0007" << "0007";
    }

    void settingsPin()
    {
        QFETCH(bool, hasData);
        QFETCH(QString, pin);
        QFETCH(QString, expected);
        Rig rig;
        // isNull() separates the two cases: QString() becomes std::nullopt, while "" is not null
        // and is passed on as an empty PIN.
        if (hasData)
            rig.terminals->setData(connectData(std::nullopt, pin.isNull() ? std::nullopt : std::optional<QString>(pin)));
        QCOMPARE(rig.terminals->getSettingsPin(), expected);
    }

    // An updated config takes effect at once but is not written to the storage, so a second
    // instance starts with the PIN from the last connect answer.
    void updateConfigStaysInMemory()
    {
        Rig rig;
        rig.terminals->setData(connectData(30, "1111"));
        rig.terminals->updateConfig(Json{{"settings_pin", "2222"}});
        QCOMPARE(rig.terminals->getSettingsPin(), QStringLiteral("2222"));
        QVERIFY(!rig.f.logged("2222"));
        ServiceTerminals restarted(nullptr, terminalsLinks({}));
        restarted.init();
        QCOMPARE(restarted.getSettingsPin(), QStringLiteral("1111"));
    }

    // The threshold is three quarters of the timeout, rounded to the nearest minute with halves
    // going up: 10 gives 7.5 and so 8, while 3 gives 2.25 and so 2. A timeout of 1 still gives 1,
    // not 0.
    void threshold_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("threshold");
        QTest::newRow("240") << 240 << 180;
        QTest::newRow("10 (7.5 rounds up)") << 10 << 8;
        QTest::newRow("1 (0.75)") << 1 << 1;
        QTest::newRow("2 (1.5)") << 2 << 2;
        QTest::newRow("3 (2.25)") << 3 << 2;
    }

    void threshold()
    {
        QFETCH(int, timeout);
        QFETCH(int, threshold);
        QCOMPARE(ServiceTerminals::renewalThresholdMinutes(timeout), std::int64_t(threshold));
    }

    void subscribeAnswers()
    {
        Rig rig;
        rig.terminals->setData(connectData(30, std::nullopt));
        // Success with a context: shown at once; the sync query and the ids are in the path.
        auto answer = rig.subscribe();
        QVERIFY(answer && answer->isSuccess());
        QCOMPARE(rig.shownOrder(), QStringLiteral("sub-order"));
        QCOMPARE(QString::fromStdString(rig.pos.lastTaskPath), QStringLiteral("/api/v1/terminals/pos-1/components/guest_screen/tasks?sync=true"));
        QVERIFY(rig.terminals->lastSubscribeAt());

        // Success without a result: the context stays, the time moves on.
        registry().get<ServiceAppContext>().clear();
        rig.pos.withResult = false;
        // Moves the virtual clock so that the second subscribe has a strictly later time. Without
        // it the two times would be equal.
        rig.f.clock->advance(Millis(1000));
        const auto before = *rig.terminals->lastSubscribeAt();
        rig.subscribe();
        // Still empty after the clear: an answer without a result does not bring the earlier order
        // back.
        QCOMPARE(rig.shownOrder(), QString());
        QVERIFY(*rig.terminals->lastSubscribeAt() > before);

        // Another status: FailedSubscribeError with the result's message.
        rig.pos.withResult = true;
        rig.pos.taskStatus = 2;
        try {
            rig.subscribe();
            QFAIL("expected a failure");
        } catch (const FailedSubscribeError &e) {
            QCOMPARE(e.toString(), QStringLiteral("FailedSubscribeError: терминал занят"));
        }
        QVERIFY(rig.f.logged("завершился неуспешно по статусу status[2] result[терминал занят]"));
    }

    // Without a pairing the subscribe is skipped, not failed: it returns an empty optional, sends
    // no request and leaves a line in the log.
    void subscribeWithoutPairing()
    {
        Rig rig;
        rig.terminals->setConnectionLink([] { return std::nullopt; });
        QVERIFY(!rig.subscribe().has_value());
        QCOMPARE(rig.pos.tasks.load(), 0);
        QVERIFY(rig.f.logged("sendSubscribe[ручной] пропущен: pluginConnectionData == null"));
    }

    void timerRenewsPastTheThreshold()
    {
        Rig rig;
        rig.terminals->setData(connectData(10, std::nullopt));
        rig.subscribe(); // starts the timer, last subscribe = now
        QCOMPARE(rig.pos.tasks.load(), 1);
        QVERIFY(rig.terminals->isTimerActive());
        // 8-minute threshold: checks at 1..8 minutes find the subscription fresh.
        for (int minute = 1; minute <= 8; ++minute) {
            rig.f.clock->advance(std::chrono::minutes(1));
            rig.settle();
            QCOMPARE(rig.pos.tasks.load(), 1);
        }
        rig.f.clock->advance(std::chrono::minutes(1));
        QTRY_COMPARE(rig.pos.tasks.load(), 2);
        // The timer must be running again after a renewal, or the subscription would be renewed
        // only once.
        QTRY_VERIFY(rig.terminals->isTimerActive());
    }

    void recoveryRetriesThenAlertsOnce()
    {
        Rig rig;
        int shown = 0;
        registry().get<Navigator>().setPresenter([&shown](AlertRequest a) -> QCoro::Task<AlertOutcome> {
            ++shown;
            [[maybe_unused]] auto copy = a;
            co_await delay(std::chrono::hours(24)); // nobody presses the button in this test
            co_return AlertOutcome{};
        });
        rig.terminals->setData(connectData(1, std::nullopt));
        rig.pos.httpStatus = 503;
        // Started directly, since with the service answering 503 there is no successful subscribe
        // to start it.
        rig.terminals->startSubscriptionTimer();
        rig.f.clock->advance(std::chrono::minutes(1));
        QTRY_VERIFY(rig.terminals->recoveryStartedAt().has_value());
        QTRY_VERIFY(rig.terminals->isTimerActive());
        int requests = rig.pos.tasks.load();
        // Retries every 5 minutes until an hour of failures has passed.
        for (int i = 1; i <= 12; ++i) {
            // Stops one millisecond short of the interval to show that no retry comes early. The
            // last millisecond then triggers exactly one.
            rig.f.clock->advance(std::chrono::minutes(5) - Millis(1));
            rig.settle();
            QCOMPARE(rig.pos.tasks.load(), requests);
            rig.f.clock->advance(Millis(1));
            QTRY_COMPARE(rig.pos.tasks.load(), requests + 1);
            requests = rig.pos.tasks.load();
            // Twelve retries of five minutes make up the hour. After the twelfth the alert takes
            // over and the timer is not started again.
            if (i < 12)
                QTRY_VERIFY(rig.terminals->isTimerActive());
        }
        QTRY_COMPARE(shown, 1);
        QVERIFY(rig.terminals->isErrorPopupShown());
        QVERIFY(!rig.terminals->isTimerActive());
        // Half an hour more would hold six retries. Neither another request nor a second alert may
        // come.
        rig.f.clock->advance(std::chrono::minutes(30));
        rig.settle();
        QCOMPARE(shown, 1);
        QCOMPARE(rig.pos.tasks.load(), requests);
        rig.terminals->onDispose();
    }

    // The connect body names the device; a broker that cannot be reached
    // fails the connect, yet the answer is already stored.
    void connectStoresTheAnswerEvenWhenTheBrokerFails()
    {
        Rig rig;
        ConnectRun run;
        // Started detached and then polled, as the connect needs the event loop for both the HTTP
        // answer and the broker attempt.
        detach(runConnect(*rig.terminals, run));
        QTRY_VERIFY(run.ended);
        QVERIFY2(run.failure.startsWith(QStringLiteral("ConnectionFailedException")), qPrintable(run.failure));

        // The connect goes to the display's own terminal id, unlike the task requests, which use
        // the id from the pairing.
        QCOMPARE(QString::fromStdString(rig.pos.connectPath),
                 QStringLiteral("/api/v1/terminals/%1/components/virur-iziriv-idu/connect").arg(rig.terminals->terminalId()));
        const Json &attributes = rig.pos.connectBody["attributes"];
        QVERIFY(attributes.is_array() && !attributes.empty());
        QVERIFY(attributes[0] == (Json{{"key", "Device.os"}, {"value", "linux"}}));
        const QString device = gs::waitFor(registry().get<ServiceDevice>().getDeviceName());
        // The device name depends on the machine running the test. When it is empty the attribute
        // is left out, not sent as an empty value.
        if (device.isEmpty()) {
            QCOMPARE(attributes.size(), std::size_t(1));
        } else {
            QCOMPARE(attributes.size(), std::size_t(2));
            QVERIFY(attributes[1] == (Json{{"key", "Device.name"}, {"value", device.toStdString()}}));
        }

        QVERIFY(rig.f.storage().getStringNullable("ServiceTerminals.keyStorage"));
        // The PIN from the answer is already in force although the connect as a whole failed.
        QCOMPARE(rig.terminals->getSettingsPin(), QStringLiteral("5150"));
        QVERIFY(!registry().get<ServiceRabbit>().isConnected());
        for (const QString &m : rig.f.messages())
            QVERIFY2(!m.contains("5150") && !m.contains("broker-pw"), qPrintable(m));
        registry().get<ServiceRabbit>().onDispose();
    }

    // The service goes away while its connect is on the wire: the answer
    // touches nothing of it and no broker listening starts.
    void connectOutlivedByItsService()
    {
        Rig rig;
        // Closed before the connect starts, so the answer cannot slip through before the service
        // is destroyed.
        rig.pos.hold();
        ConnectRun run;
        detach(runConnect(*rig.terminals, run));
        // The request has reached the server and is waiting there. Destroying the service earlier
        // would test a connect that was never sent.
        QTRY_COMPARE(rig.pos.connects.load(), 1);
        rig.terminals.reset();
        rig.pos.release();
        QTRY_VERIFY(run.ended);
        QCOMPARE(run.failure, QStringLiteral("terminal service disposed"));
        QVERIFY(!rig.f.storage().getStringNullable("ServiceTerminals.keyStorage"));
        QVERIFY(!rig.f.logged("Rabbit startListen"));
    }

    // clear() must stop the timer as well as drop the record. Ten minutes are far beyond the
    // one-minute threshold, so a timer left running would have sent a second request.
    void noTimerAfterDisconnect()
    {
        Rig rig;
        rig.terminals->setData(connectData(1, std::nullopt));
        rig.subscribe();
        rig.terminals->clear();
        rig.f.clock->advance(std::chrono::minutes(10));
        rig.settle();
        QCOMPARE(rig.pos.tasks.load(), 1);
        QVERIFY(!rig.f.storage().getStringNullable("ServiceTerminals.keyStorage"));
    }
};

QTEST_GUILESS_MAIN(TstServiceTerminals)
#include "tst_service_terminals.moc"
