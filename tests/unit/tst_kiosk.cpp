// Running unattended on a kiosk: the crash-loop guard's counting rules and
// the watchdog interval the display takes from the service manager.
#include "test_support.h"

#include "kiosk/start_guard.h"
#include "kiosk/systemd_notifier.h"

#include <QDir>
#include <QFile>

using namespace gs;

namespace {

// One process start after another in the same state folder.
std::shared_ptr<StartGuard> startIn(const QString &folder)
{
    auto guard = std::make_shared<StartGuard>(folder);
    guard->begin();
    return guard;
}

LogEvent logEvent(LogLevel level, const QString &message, std::optional<QString> error = {})
{
    return LogEvent{level, message, std::move(error), std::chrono::system_clock::now()};
}

} // namespace

class TstKiosk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each history is a sequence of earlier starts: 'c' crashed before its
    // start was over, 'q' quit cleanly, 's' settled (first frame, then the
    // settle time). The start after them runs in safe mode or not.
    void safeModeAfterCrashedStarts_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<int>("unfinished");
        QTest::newRow("first start") << "" << false << 0;
        QTest::newRow("four crashes") << "cccc" << false << 4;
        QTest::newRow("five crashes") << "ccccc" << true << 5;
        QTest::newRow("many crashes") << "cccccccc" << true << 8;
        QTest::newRow("a clean quit breaks the run") << "ccccqcccc" << false << 4;
        QTest::newRow("a settled start breaks the run") << "ccccscccc" << false << 4;
        QTest::newRow("crashes after a settled start") << "ssccccc" << true << 5;
        // Safe mode itself may crash too: it stays safe.
        QTest::newRow("crashes in safe mode") << "cccccc" << true << 6;
    }
    void safeModeAfterCrashedStarts()
    {
        QFETCH(QString, history);
        QFETCH(bool, safe);
        QFETCH(int, unfinished);
        test::Fixture f;
        const QString folder = f.dir.filePath(QStringLiteral("start"));
        for (const QChar step : history) {
            auto guard = startIn(folder);
            if (step == QLatin1Char('q')) {
                guard->finish();
            } else if (step == QLatin1Char('s')) {
                guard->onFirstFrame();
                f.clock->advance(StartGuard::kSettleTime);
                QVERIFY(guard->isFinished());
            }
        }
        auto guard = startIn(folder);
        QCOMPARE(guard->isSafeMode(), safe);
        QCOMPARE(guard->unfinishedStarts(), unfinished);
        QCOMPARE(guard->takeSafeMode(), safe);
        QVERIFY(!guard->takeSafeMode());
        QCOMPARE(guard->safeModeText().isEmpty(), !safe);
    }

    // The start is over only once the first frame has been up for the whole
    // settle time; a crash just before still counts.
    void settlingNeedsTheFirstFrame()
    {
        test::Fixture f;
        const QString folder = f.dir.filePath(QStringLiteral("start"));
        for (int i = 0; i < StartGuard::kCrashLimit - 1; ++i) {
            auto guard = startIn(folder);
            // Running long without ever drawing does not settle.
            f.clock->advance(StartGuard::kSettleTime * 2);
            QVERIFY(!guard->isFinished());
        }
        auto guard = startIn(folder);
        guard->onFirstFrame();
        f.clock->advance(StartGuard::kSettleTime - Millis(1));
        QVERIFY(!guard->isFinished());
        guard.reset();
        // Destroyed (a crash) before its timer: the start never settled.
        f.clock->advance(StartGuard::kSettleTime);
        QVERIFY(startIn(folder)->isSafeMode());
    }

    // Safe mode shows the last error of the crashed starts; a settled start
    // forgets it, and later errors are no start's.
    void lastErrorOfTheCrashedStarts()
    {
        test::Fixture f;
        const QString folder = f.dir.filePath(QStringLiteral("start"));
        for (int i = 0; i < StartGuard::kCrashLimit; ++i) {
            auto guard = startIn(folder);
            guard->recordError(logEvent(LogLevel::Error, QStringLiteral("Failed connect to terminals %1").arg(i), QStringLiteral("timeout")));
            guard->recordError(logEvent(LogLevel::Warning, QStringLiteral("only a warning")));
        }
        auto safe = startIn(folder);
        QVERIFY(safe->isSafeMode());
        QCOMPARE(safe->lastError(), QStringLiteral("Failed connect to terminals 4: timeout"));
        QVERIFY2(safe->safeModeText().contains(QStringLiteral("Failed connect to terminals 4: timeout")), qPrintable(safe->safeModeText()));
        QVERIFY(safe->safeModeText().contains(QStringLiteral("5")));

        safe->finish();
        QVERIFY(safe->safeModeText().isEmpty());
        safe->recordError(logEvent(LogLevel::Error, QStringLiteral("long after the start")));
        auto next = startIn(folder);
        QVERIFY(!next->isSafeMode());
        QVERIFY(next->lastError().isEmpty());
    }

    // A state folder that cannot be written (or a count that is not ours)
    // never stops the display from starting normally.
    void unusableStateNeverMeansSafeMode_data()
    {
        QTest::addColumn<QByteArray>("countFile");
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("not a number") << QByteArray("lots\n") << false;
        QTest::newRow("negative") << QByteArray("-7\n") << false;
        QTest::newRow("folder is a file") << QByteArray() << true;
    }
    void unusableStateNeverMeansSafeMode()
    {
        QFETCH(QByteArray, countFile);
        QFETCH(bool, folderIsAFile);
        test::Fixture f;
        const QString folder = f.dir.filePath(QStringLiteral("start"));
        QFile file(folderIsAFile ? folder : folder + QStringLiteral("/start_count"));
        QDir().mkpath(folderIsAFile ? f.dir.path() : folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(countFile);
        file.close();
        for (int i = 0; i <= StartGuard::kCrashLimit; ++i)
            QCOMPARE(startIn(folder)->isSafeMode(), !folderIsAFile && i == StartGuard::kCrashLimit);
    }

    // WATCHDOG_USEC is the interval; WATCHDOG_PID, when set, must name this
    // process or the compositor that started it.
    void watchdogInterval_data()
    {
        QTest::addColumn<QByteArray>("usec");
        QTest::addColumn<QByteArray>("pid");
        QTest::addColumn<int>("millis");
        QTest::newRow("none") << QByteArray() << QByteArray() << -1;
        QTest::newRow("zero") << QByteArray("0") << QByteArray() << -1;
        QTest::newRow("garbage") << QByteArray("30s") << QByteArray() << -1;
        QTest::newRow("no pid") << QByteArray("30000000") << QByteArray() << 30000;
        QTest::newRow("this process") << QByteArray("30000000") << QByteArray("100") << 30000;
        QTest::newRow("the compositor") << QByteArray("2000000") << QByteArray("99") << 2000;
        QTest::newRow("another process") << QByteArray("30000000") << QByteArray("42") << -1;
        QTest::newRow("bad pid") << QByteArray("30000000") << QByteArray("x") << -1;
    }
    void watchdogInterval()
    {
        QFETCH(QByteArray, usec);
        QFETCH(QByteArray, pid);
        QFETCH(int, millis);
        const auto interval = SystemdNotifier::watchdogIntervalFrom(usec, pid, 100, 99);
        QCOMPARE(interval ? int(interval->count()) : -1, millis);
    }

    // Readiness is told once; pings only with an interval.
    void readinessOnceAndPingsOnlyWithAnInterval()
    {
        QList<QByteArray> sent;
        SystemdNotifier quiet([&sent](const QByteArray &s) { sent << s; });
        quiet.startWatchdog(std::nullopt);
        QVERIFY(!quiet.isWatching());
        quiet.notifyReady();
        quiet.notifyReady();
        QCOMPARE(sent, QList<QByteArray>{"READY=1"});

        sent.clear();
        SystemdNotifier watched([&sent](const QByteArray &s) { sent << s; });
        watched.startWatchdog(Millis(20));
        QVERIFY(watched.isWatching());
        watched.notifyReady();
        QTRY_VERIFY(sent.count("WATCHDOG=1") >= 3);
        QCOMPARE(sent.count("READY=1"), 1);
        QCOMPARE(sent.first(), QByteArray("READY=1"));
    }
};

QTEST_GUILESS_MAIN(TstKiosk)
#include "tst_kiosk.moc"
