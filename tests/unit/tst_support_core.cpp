// Registry, clock and timers, event bus.
#include "test_support.h"

#include "async.h"
#include "models/events.h"

using namespace gs;

namespace {
struct Counter {
    int value = 0;
};
} // namespace

class TstSupportCore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registryKinds()
    {
        test::Fixture f;
        auto &r = registry();
        int built = 0;
        r.registerLazySingleton<Counter>([&built] {
            ++built;
            return std::make_shared<Counter>();
        });
        QCOMPARE(built, 0);
        r.get<Counter>().value = 5;
        QCOMPARE(r.get<Counter>().value, 5);
        QCOMPARE(built, 1);

        struct Made {
            int a;
            QString b;
        };
        r.registerFactoryParam<Made, int, QString>([](int a, QString b) { return std::make_shared<Made>(Made{a, b}); });
        auto one = r.create<Made, int, QString>(1, QStringLiteral("x"));
        auto two = r.create<Made, int, QString>(2, QStringLiteral("y"));
        QVERIFY(one != two);
        QCOMPARE(two->a, 2);
    }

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
        timer->start();
        f.clock->advance(Millis(999));
        QCOMPARE(ticks, 1);
        f.clock->advance(Millis(1));
        QCOMPARE(ticks, 2);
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
        f.clock->advance(Millis(1000));
        QCOMPARE(ticks, 2);
    }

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
        std::shared_ptr<EventBusSubscriberBase> second;
        auto first = bus.subscribe<EventAppContextChanged>([&](const EventAppContextChanged &) {
            calls << QStringLiteral("first");
            // Removing a later subscriber does not stop the delivery under way,
            // and a new subscriber waits for the next post.
            bus.unsubscribe(second);
            bus.subscribe<EventAppContextChanged>([&](const EventAppContextChanged &) { calls << QStringLiteral("late"); });
        });
        second = bus.subscribe<EventAppContextChanged>([&](const EventAppContextChanged &) { calls << QStringLiteral("second"); });
        auto design = bus.subscribe<EventDesignUpdate>([&](const EventDesignUpdate &) { calls << QStringLiteral("design"); });
        auto image = bus.subscribe<EventDishImageLoaded>([&](const EventDishImageLoaded &e) { calls << e.url; });

        bus.post(EventAppContextChanged{});
        QCOMPARE(calls, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

        calls.clear();
        first->unsubscribe();
        bus.post(EventAppContextChanged{});
        QCOMPARE(calls, QStringList{QStringLiteral("late")});

        calls.clear();
        bus.post(EventDishImageLoaded{QStringLiteral("http://x/1.png")});
        QCOMPARE(calls, QStringList{QStringLiteral("http://x/1.png")});
    }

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
};

QTEST_GUILESS_MAIN(TstSupportCore)
#include "tst_support_core.moc"
