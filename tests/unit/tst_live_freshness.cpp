// When the guest's screen may be out of date: the live link's outages, the
// grace that hides a short one, and the context that makes it current again.
#include "test_support.h"

#include "services/service_connection_health.h"
#include "services/service_live_freshness.h"

#include <QSignalSpy>

using namespace gs;
using namespace std::chrono_literals;

// Drives ServiceLiveFreshness by hand through link-down, link-consuming and context-applied calls
// on a virtual clock, and checks when it calls the screen stale. The rows fix the rules: an outage
// turns stale at 5 s, a link that returns sooner hides it, and once stale only a context applied
// while the link consumes clears it. The first test reads the state after each step and counts the
// signals; the second follows one outage through the log, the breadcrumbs and the health summary.
class TstLiveFreshness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Steps: "down", "up" (consuming), "context", "wait N" (seconds on the
    // virtual clock); `stale` is the state after each step.
    void transitions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("stale");
        QTest::newRow("never down") << QStringList{"up", "context", "wait 60"} << "---";
        // The grace ends inclusively: after 4 s the screen still counts as current, at 4 + 1 = 5 s
        // it is stale.
        QTest::newRow("lost, then past the grace") << QStringList{"up", "down", "wait 4", "wait 1"} << "---S";
        QTest::newRow("back within the grace, catch-up later") << QStringList{"up", "down", "wait 3", "up", "wait 10", "context"}
                                                               << "------";
        QTest::newRow("back and catch-up applied") << QStringList{"up", "down", "wait 6", "up", "wait 2", "context"} << "--SSS-";
        QTest::newRow("back but the catch-up failed") << QStringList{"up", "down", "wait 6", "up", "wait 300"} << "--SSS";
        QTest::newRow("a context while still down") << QStringList{"up", "down", "wait 6", "context", "wait 60"} << "--SSS";
        // A repeated down must not restart the grace: 3 + 3 = 6 s since the first one is stale,
        // though only 3 s have passed since the second.
        QTest::newRow("failed attempts keep it down") << QStringList{"up", "down", "wait 3", "down", "wait 3"} << "----S";
        QTest::newRow("lost again before the catch-up") << QStringList{"up", "down", "wait 6", "up", "down", "wait 60", "up", "context"}
                                                        << "--SSSSS-";
        QTest::newRow("a set-up that never consumed") << QStringList{"down", "wait 5"} << "-S";
        QTest::newRow("a second outage after recovering")
            << QStringList{"up", "down", "wait 6", "up", "context", "down", "wait 2", "up", "down", "wait 5"} << "--SS-----S";
    }

    void transitions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, stale);
        test::Fixture f;
        ServiceConnectionHealth health;
        ServiceLiveFreshness freshness({.health = [&health] { return &health; }});
        QSignalSpy changes(&freshness, &ServiceLiveFreshness::staleChanged);
        QString seen;
        // A step that is none of the three words is taken as a wait. A misspelt one has no second
        // field, so toInt gives 0 and the clock stays put.
        for (const QString &step : steps) {
            if (step == QLatin1String("down"))
                freshness.linkDown();
            else if (step == QLatin1String("up"))
                freshness.linkConsuming();
            else if (step == QLatin1String("context"))
                freshness.contextApplied();
            else
                f.clock->advance(std::chrono::seconds(step.section(QLatin1Char(' '), 1).toInt()));
            seen += freshness.stale() ? QLatin1Char('S') : QLatin1Char('-');
        }
        QCOMPARE(seen, stale);
        // Told once per change, never for a step that changes nothing.
        int flips = 0;
        // The state before the first step counts as current, so --SSS- gives two flips: one into
        // stale and one out of it.
        for (int i = 0; i < seen.size(); ++i)
            flips += seen[i] != (i ? seen[i - 1] : QLatin1Char('-'));
        QCOMPARE(changes.size(), flips);
    }

    void operatorHearsOfIt()
    {
        test::Fixture f;
        ServiceConnectionHealth health;
        QStringList trail;
        ServiceLiveFreshness freshness({.health = [&health] { return &health; }, .breadcrumb = [&trail](const QString &m) { trail << m; }});
        freshness.linkConsuming();
        freshness.linkDown();
        f.clock->advance(20s);
        freshness.linkConsuming();
        f.clock->advance(9s);
        // The outage lasts 20 + 9 = 29 s, counted from the loss of the link to this context, not
        // from the end of the grace or the link's return.
        freshness.contextApplied();
        QVERIFY(f.logged(QStringLiteral("Guest screen stale: live link down since 2024-05-01T")));
        QVERIFY(f.logged(QStringLiteral("Guest screen current again after 29 s")));
        QCOMPARE(trail.size(), 2);
        const QString summary = health.windowSummary();
        QVERIFY2(summary.contains(QStringLiteral("устаревшийЭкран[1] устаревшийЭкранСекунд[29]")), qPrintable(summary));
    }
};

QTEST_GUILESS_MAIN(TstLiveFreshness)
#include "tst_live_freshness.moc"
