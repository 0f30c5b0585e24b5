// Registry, clock and timers, event bus.
#include "test_support.h"

#include "async.h"
#include "models/events.h"
#include "thread_handover.h"
#include "utils/retry_series.h"

#include <QThread>
#include <algorithm>
#include <cmath>

using namespace gs;

namespace {
// Tests the parts the rest of the program stands on: the service registry, the virtual clock with
// its timers and delays, the retry pauses, the event bus and calls between threads. Time moves
// only when a test calls advance(), so pauses of minutes or hours cost nothing and the moment of
// each tick is exact. The small types at the top are registered as services, and some write to a
// shared log from which the order of disposal is read. Only the last test uses a real second
// thread.
struct Counter {
    int value = 0;
};

// Services that note their disposal and destruction, and look up an older
// service from their destructor as an event-bus subscriber does.
QStringList &lifeLog()
{
    // Created on first use and kept until the program ends, so it outlives the services whose
    // destructors write to it.
    static QStringList log;
    return log;
}
// Each N is a type of its own and so has its own place in the registry. The destructor of
// Service<3> calls get(), which must still work during reset(): an exception leaving a destructor
// would end the program.
template<int N>
struct Service {
    ~Service()
    {
        // The newest may use an older one on its way out.
        if constexpr (N == 3)
            registry().get<Service<1>>();
        lifeLog() << QStringLiteral("destroy %1").arg(N);
    }
    void dispose() { lifeLog() << QStringLiteral("dispose %1").arg(N); }
};
} // namespace

// Each test builds its own fixture, apart from those for the retry pauses and the posted calls,
// which need neither registry nor virtual clock.
class TstSupportCore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compares two kinds of registration: a lazy singleton, built once on first request, and a
    // factory with parameters, which builds a new object for each create().
    void registryKinds()
    {
        test::Fixture f;
        auto &r = registry();
        int built = 0;
        r.registerLazySingleton<Counter>([&built] {
            ++built;
            return std::make_shared<Counter>();
        });
        // Registering alone must not run the factory; the first get() does.
        QCOMPARE(built, 0);
        r.get<Counter>().value = 5;
        // The 5 written through the previous get() is still there, so both calls returned the same
        // object.
        QCOMPARE(r.get<Counter>().value, 5);
        QCOMPARE(built, 1);

        struct Made {
            int a;
            QString b;
        };
        r.registerFactoryParam<Made, int, QString>([](int a, QString b) { return std::make_shared<Made>(Made{a, b}); });
        auto one = r.create<Made, int, QString>(1, QStringLiteral("x"));
        auto two = r.create<Made, int, QString>(2, QStringLiteral("y"));
        // Both pointers are still held, so different addresses mean two separate objects.
        QVERIFY(one != two);
        QCOMPARE(two->a, 2);
    }

    // Nothing registers Counter here. The error must name the type, as that is the only hint to
    // the forgotten registration.
    void registryMissingIsProgrammingError()
    {
        test::Fixture f;
        try {
            registry().get<Counter>();
            QFAIL("expected an error");
        } catch (const ProgrammingError &e) {
            QVERIFY2(e.toString().contains(QStringLiteral("Counter")), qPrintable(e.toString()));
        }
    }

    void registryDisposesNewestFirst()
    {
        test::Fixture f;
        auto &r = registry();
        // The log is shared by the whole process, so lines from earlier services have to go first.
        lifeLog().clear();
        // Registered first but requested last, which makes it the newest service.
        r.registerLazySingleton<Service<3>>([] { return std::make_shared<Service<3>>(); });
        r.registerLazySingleton<Service<1>>([] { return std::make_shared<Service<1>>(); });
        r.registerSingleton<Service<2>>(std::make_shared<Service<2>>());
        // Built in the order 2, 1, 3: registration order does not count.
        r.get<Service<1>>();
        r.get<Service<3>>();
        // Works in two passes: dispose() on each service, newest first, then destruction in the
        // same order. Service<3> goes before Service<1>, so the lookup in its destructor still
        // finds a living object.
        r.reset();
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // macro arguments.
        QCOMPARE(lifeLog(), (QStringList{"dispose 3", "dispose 1", "dispose 2", "destroy 3", "destroy 1", "destroy 2"}));
    }

    // A factory that throws must pass its own error on to the caller and stay registered for
    // another try.
    void registryLazyFailureKeepsItsReason()
    {
        test::Fixture f;
        int attempts = 0;
        registry().registerLazySingleton<Counter>([&attempts]() -> std::shared_ptr<Counter> {
            // Fails on the first call only. The count of 2 at the end shows that the failure was
            // not kept, and that the third get() reused the object.
            if (++attempts == 1)
                throw AppError(QStringLiteral("store not ready"));
            return std::make_shared<Counter>();
        });
        try {
            registry().get<Counter>();
            QFAIL("expected the factory's failure");
        } catch (const AppError &e) {
            QCOMPARE(e.toString(), QStringLiteral("store not ready"));
        }
        // The next request builds it; nothing claims it needs parameters.
        registry().get<Counter>().value = 7;
        QCOMPARE(registry().get<Counter>().value, 7);
        QCOMPARE(attempts, 2);
    }

    // Resetting the registry must end a task that waits in a delay, even if the task catches the
    // first error and asks for another delay.
    void disposalEndsWaitingTasks()
    {
        test::Fixture f;
        int unhandled = 0;
        // Counts errors that reach the hook. It must stay at 0: ending tasks at shutdown is not a
        // failure to report.
        setUnhandledErrorHook([&unhandled](std::exception_ptr, const QString &) { ++unhandled; });
        // A frame that is destroyed shows it through its guard.
        auto guard = std::make_shared<int>(0);
        // Watches the guard without keeping it alive. After the move into the task below, the
        // coroutine frame holds the only strong reference, so expiry means the frame is gone.
        std::weak_ptr<int> alive = guard;
        bool retried = false;
        // The lambda captures nothing on purpose: captures live in the lambda object, which may be
        // gone when the coroutine resumes, while parameters are kept in the frame. The guard is
        // passed by value for that reason; the flag is a local that outlives the task.
        auto waiting = [](std::shared_ptr<int> held, bool &again) -> QCoro::Task<void> {
            try {
                co_await delay(Millis(3600000));
            } catch (const DisposedError &) {
                again = true;
            }
            // A retry loop asking for another delay ends at once too.
            co_await delay(Millis(1000));
            // Never reached in this test, because the second delay throws out of the coroutine.
            ++*held;
        };
        detach(waiting(std::move(guard), retried));
        QCOMPARE(f.clock->pendingDelays(), std::size_t(1));
        // The pending delay ends with DisposedError, the handler sets the flag, and the second
        // delay throws again with nobody to catch it, which unwinds the frame.
        registry().reset();
        QVERIFY(retried);
        QVERIFY(alive.expired());
        QCOMPARE(f.clock->pendingDelays(), std::size_t(0));
        QCOMPARE(unhandled, 0);
        // The hook refers to a local variable, so it has to be removed before the function
        // returns.
        setUnhandledErrorHook({});
    }

    // Follows one 1000 ms timer through its first period, a restart in the middle of a period,
    // several periods in one step, and cancelling.
    void timerRestartAndCancel()
    {
        test::Fixture f;
        int ticks = 0;
        auto timer = UtilsTimer::create(Millis(1000), [&ticks](UtilsTimer &) { ++ticks; });
        QVERIFY(timer->isActive());
        f.clock->advance(Millis(999));
        QCOMPARE(ticks, 0);
        f.clock->advance(Millis(1));
        QCOMPARE(ticks, 1);
        // A restart at 1.5 s measures the next period from then: no tick at 2 s.
        f.clock->advance(Millis(500));
        // Calling start() on a running timer drops the half period already passed. The restart is
        // at 1500 ms, so there is still one tick at 2499 ms and the second comes at 2500 ms.
        timer->start();
        f.clock->advance(Millis(999));
        QCOMPARE(ticks, 1);
        f.clock->advance(Millis(1));
        QCOMPARE(ticks, 2);
        // One advance() over three periods must deliver three ticks, not one: 2 + 3 = 5.
        f.clock->advance(Millis(3000));
        QCOMPARE(ticks, 5);
        timer->cancel();
        f.clock->advance(Millis(10000));
        QCOMPARE(ticks, 5);
        QCOMPARE(f.clock->pendingTimers(), std::size_t(0));
    }

    void timerCancelledFromItsCallback()
    {
        test::Fixture f;
        int ticks = 0;
        auto timer = UtilsTimer::create(Millis(100), [&ticks](UtilsTimer &t) {
            if (++ticks == 2)
                t.cancel();
        });
        // Covers ten periods in one call. The callback cancels at the second tick, at 200 ms, and
        // the other eight must not come, although advance() is still running.
        f.clock->advance(Millis(1000));
        QCOMPARE(ticks, 2);
    }

    // Pauses between tries of a failing start: 5 s doubling to a 5 min mean,
    // spread ±20 % by the random `unit`; a success starts the series over.
    void retryPauses_data()
    {
        QTest::addColumn<double>("unit");
        QTest::addColumn<QList<int>>("seconds");
        // Doubling would give 320 s at the seventh try; the limit holds it at 300 s.
        QTest::newRow("mean") << 0.5 << QList<int>{5, 10, 20, 40, 80, 160, 300, 300, 300};
        // Unit 0 gives the factor 0.8, so 5 s becomes 4 s and the limit 240 s.
        QTest::newRow("shortest") << 0.0 << QList<int>{4, 8, 16, 32, 64, 128, 240, 240};
        // Unit 1 gives the factor 1.2. The last pause of 360 s shows that the limit applies to the
        // mean, before the spread.
        QTest::newRow("longest") << 1.0 << QList<int>{6, 12, 24, 48, 96, 192, 360};
        // The unit is clamped, so 7.0 counts as 1.0 and gives the same 6 s and 12 s as the row
        // above.
        QTest::newRow("outside [0, 1) stays in the spread") << 7.0 << QList<int>{6, 12};
    }

    void retryPauses()
    {
        QFETCH(double, unit);
        QFETCH(QList<int>, seconds);
        RetrySeries series;
        for (int i = 0; i < seconds.size(); ++i) {
            QCOMPARE(series.next(unit).count(), seconds[i] * 1000LL);
            QCOMPARE(series.tries(), i + 1);
        }
        series.reset();
        QCOMPARE(series.tries(), 0);
        QCOMPARE(series.next(unit).count(), seconds.first() * 1000LL);
        // Many failures never overflow the doubling.
        for (int i = 0; i < 200; ++i)
            series.next(unit);
        // The spread formula at the 300 s limit: unit 0.5 gives 300000 ms, 0 gives 240000 and 1
        // gives 360000. The clamp is repeated here for the row with 7.0.
        QCOMPARE(series.next(unit).count(), llround(300000 * (1.0 + 0.2 * (2.0 * std::clamp(unit, 0.0, 1.0) - 1.0))));
        // A random pause stays within the spread.
        RetrySeries random;
        for (int i = 0; i < 100; ++i) {
            const auto pause = random.next().count();
            QVERIFY2(pause >= 4000 && pause <= 6000, qPrintable(QString::number(pause)));
            // Starts the series over each round, so that each pause is a first one: 5000 ms, 20 %
            // either way, is 4000 to 6000.
            random.reset();
        }
    }

    // A delay of one minute must still be waiting at 59999 ms and be over at 60000 ms, with the
    // task resumed before advance() returns.
    void delayResumesOnVirtualTime()
    {
        test::Fixture f;
        bool done = false;
        auto task = [](bool &flag) -> QCoro::Task<void> {
            co_await delay(Millis(60000));
            flag = true;
        };
        detach(task(done));
        f.clock->advance(Millis(59999));
        QVERIFY(!done);
        f.clock->advance(Millis(1));
        QVERIFY(done);
    }

    // The task has a result type that nobody reads; its error must reach the hook all the same.
    void detachedFailureReachesHook()
    {
        test::Fixture f;
        QString seen;
        setUnhandledErrorHook([&seen](std::exception_ptr e, const QString &) { seen = errorText(e); });
        auto failing = []() -> QCoro::Task<int> {
            co_await delay(Millis(1));
            throw AppError(QStringLiteral("boom"));
        };
        detach(failing());
        f.clock->advance(Millis(1));
        QCOMPARE(seen, QStringLiteral("boom"));
        setUnhandledErrorHook({});
    }

    void eventBusDelivery()
    {
        test::Fixture f;
        auto &bus = registry().get<ToolsEventBus>();
        QStringList calls;
        // Declared before the first subscriber because that handler refers to it, and assigned
        // only afterwards. Nothing is posted in between, so the handler never sees it empty.
        std::shared_ptr<EventBusSubscriberBase> second;
        auto first = bus.subscribe<EventAppContextChanged>([&](const EventAppContextChanged &) {
            calls << QStringLiteral("first");
            // Removing a later subscriber does not stop the delivery under way,
            // and a new subscriber waits for the next post.
            bus.unsubscribe(second);
            // The returned pointer is dropped, yet "late" is called on the next post, so the bus
            // itself keeps a subscriber alive until it is removed.
            bus.subscribe<EventAppContextChanged>([&](const EventAppContextChanged &) { calls << QStringLiteral("late"); });
        });
        second = bus.subscribe<EventAppContextChanged>([&](const EventAppContextChanged &) { calls << QStringLiteral("second"); });
        auto design = bus.subscribe<EventDesignUpdate>([&](const EventDesignUpdate &) { calls << QStringLiteral("design"); });
        auto image = bus.subscribe<EventDishImageLoaded>([&](const EventDishImageLoaded &e) { calls << e.url; });

        bus.post(EventAppContextChanged{});
        QCOMPARE(calls, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

        calls.clear();
        // Without this the first handler would run again and subscribe another "late".
        first->unsubscribe();
        bus.post(EventAppContextChanged{});
        QCOMPARE(calls, QStringList{QStringLiteral("late")});

        calls.clear();
        bus.post(EventDishImageLoaded{QStringLiteral("http://x/1.png")});
        // Only the handler for this event type is called, with the event's own data; the design
        // and context handlers stay silent.
        QCOMPARE(calls, QStringList{QStringLiteral("http://x/1.png")});
    }

    // An exception from a handler goes through post() to the caller, and subscribers after it do
    // not get the event.
    void eventBusErrorStopsDelivery()
    {
        test::Fixture f;
        auto &bus = registry().get<ToolsEventBus>();
        int after = 0;
        auto a = bus.subscribe<EventFigmaUpdate>([](const EventFigmaUpdate &) { throw AppError(QStringLiteral("x")); });
        auto b = bus.subscribe<EventFigmaUpdate>([&after](const EventFigmaUpdate &) { ++after; });
        QVERIFY_THROWS_EXCEPTION(AppError, bus.post(EventFigmaUpdate{}));
        QCOMPARE(after, 0);
    }

    // Calls posted to another thread run there, in the order posted, and
    // what they carry is whole when they run (checked by ThreadSanitizer
    // in its build); a call whose receiver is gone is dropped, not run.
    void postedCallsCrossThreads()
    {
        QThread thread;
        auto *receiver = new CallReceiver;
        // The object's thread decides where its calls run, so it is moved before any call is
        // posted.
        receiver->moveToThread(&thread);
        thread.start();
        QStringList seen;
        QThread *ranOn = nullptr;
        for (int i = 0; i < 5; ++i) {
            QString text = QStringLiteral("call %1").arg(i);
            // The text is captured by value, as each call runs after its loop round is over. The
            // list and the pointer are shared by reference and are read here only after the round
            // trip below.
            postCall(receiver, [&seen, &ranOn, text] {
                seen << text;
                ranOn = QThread::currentThread();
            });
        }
        auto *home = new CallReceiver;
        bool back = false;
        // A round trip used as a barrier: this call queues behind the five others, and its answer
        // comes back to this thread. Once the flag is set, the five have run.
        postCall(receiver, [home, &back] { postCall(home, [&back] { back = true; }); });
        // Keeps processing events while it waits; otherwise the call posted to home could not run
        // on this thread.
        QTRY_VERIFY(back);
        QCOMPARE(seen, (QStringList{QStringLiteral("call 0"), QStringLiteral("call 1"), QStringLiteral("call 2"),
                                    QStringLiteral("call 3"), QStringLiteral("call 4")}));
        QCOMPARE(ranOn, &thread);

        auto carried = std::make_shared<int>(1);
        bool ran = false;
        postCall(home, [&ran, carried] { ran = true; });
        // The call is still queued, because no events were processed since it was posted. Deleting
        // the receiver must drop it.
        delete home;
        QCoreApplication::processEvents();
        QVERIFY(!ran);
        // Only the local pointer is left, so the dropped call has also released what it carried.
        QCOMPARE(carried.use_count(), 1);

        // The receiver belongs to the worker thread, so its deletion is left to that thread as it
        // finishes, instead of a delete from here.
        QObject::connect(&thread, &QThread::finished, receiver, &QObject::deleteLater);
        thread.quit();
        // A QThread must not be destroyed while it runs, so the test waits for its end, for at
        // most five seconds.
        QVERIFY(thread.wait(5000));
    }
};

QTEST_GUILESS_MAIN(TstSupportCore)
#include "tst_support_core.moc"
