/*
 * Drives the connection monitor with a hand-advanced clock and compares the log lines it writes.
 * The tests report events through the mark methods, then move the clock; a timer started by the
 * service's init() fires during that move and logs a summary of the window. The summaries() helper
 * picks those lines out of the fixture's log. The clock and the log belong to the fixture, which
 * is replaced around each test, so every test begins at 12:30:00 with an empty log.
 */
#include "services/service_connection_health.h"
#include "test_support.h"

#include <ctime>

using gs::ServiceConnectionHealth;
using namespace std::chrono_literals;

namespace {

// Text that opens a summary line and is used to find it. The wording differs from the other
// monitoring messages, so those are never taken for summaries.
const QString kSummary = QStringLiteral("Сводка состояния подключения ");

} // namespace

class TestConnectionHealth : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Summary times are local; pin the zone so the texts are fixed.
        qputenv("TZ", "UTC");
        // Makes the C library read the changed TZ; setting the variable alone need not affect a
        // zone that is already loaded.
        tzset();
    }

    // Qt Test calls init() before and cleanup() after each test function. The service is a local
    // variable of the test, so it is destroyed before the fixture it runs on.
    void init() { m_fixture = std::make_unique<gs::test::Fixture>(); }
    void cleanup() { m_fixture.reset(); }

    void emptyWindow()
    {
        ServiceConnectionHealth health;
        health.init();
        QVERIFY(m_fixture->logged(QStringLiteral("Мониторинг подключения запущен периодМинут[30]")));
        // The summary is due at exactly 30 minutes and is written during this call, so no event
        // loop has to run before the check.
        m_fixture->clock->advance(30min);
        QCOMPARE(summaries(),
                 QStringList{QStringLiteral(
                     "Сводка состояния подключения окноМинут[30] rabbitПодключенСейчас[false] rabbitПодключения[0] "
                     "rabbitОтключения[0] rabbitОшибки[0] rabbitСообщения[0] обновленияКонтекста[0] "
                     "ошибкиДекодированияRabbit[0] subscribeУспех[0] subscribeОшибки[0] повторыЗапуска[0] игнорыПоПричинам[-] "
                     "subscribeУспехПоИсточнику[-] subscribeОшибкиПоИсточнику[-] последнееПодключениеRabbit[null] "
                     "последнееОтключениеRabbit[null] последняяОшибкаRabbit[null] последнееОбновлениеКонтекста[null] "
                     "последнийУспехSubscribe[null] последняяОшибкаSubscribe[null] отклоненныеСообщенияRabbit[0] "
                     "устаревшийЭкран[0] устаревшийЭкранСекунд[0] "
                     // Nothing registered here sends reports or pushes logs.
                     "отчёты об ошибках: выключены отправка логов: выключена")});
    }

    void countsInOrderOfFirstSight()
    {
        ServiceConnectionHealth health;
        health.init();
        m_fixture->clock->advance(1min);
        health.markRabbitConnected();
        // Three of these plus the one after the other reason make 4. The later repeat raises the
        // count but keeps the reason in first place, where alphabetical order would have put the
        // other one first.
        for (int i = 0; i < 3; ++i)
            health.markRabbitIgnored(QStringLiteral("старое_сообщение"));
        health.markRabbitIgnored(QStringLiteral("несовпадение_terminal_или_component"));
        health.markRabbitIgnored(QStringLiteral("старое_сообщение"));
        health.markRabbitMessageReceived();
        health.markRabbitMessageReceived();
        // Separates the connection time, 12:31:00.000, from the times of the events below,
        // 12:31:00.500.
        m_fixture->clock->advance(500ms);
        health.markSubscribeSuccess(QStringLiteral("таймер"));
        health.markSubscribeSuccess(QStringLiteral("ручной"));
        health.markSubscribeSuccess(QStringLiteral("таймер"));
        // The error text comes first and the source second. Only the source is counted in the
        // summary.
        health.markSubscribeError(QStringLiteral("timeout"), QStringLiteral("исключение_колбэка_таймера"));
        health.markRabbitDecodeError(QStringLiteral("bad json"));
        health.markRabbitError(QStringLiteral("refused"));
        health.markRabbitDisconnected();
        // An update without a creation time still counts and still sets the time of the last
        // update.
        health.markContextUpdated(std::nullopt);
        health.markStartRetry();
        health.markStartRetry();
        // The clock now stands at 30 minutes and half a second, just past one summary and far from
        // a second.
        m_fixture->clock->advance(29min);

        const QStringList lines = summaries();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0],
                 QStringLiteral(
                     "Сводка состояния подключения окноМинут[30] rabbitПодключенСейчас[false] rabbitПодключения[1] "
                     "rabbitОтключения[1] rabbitОшибки[1] rabbitСообщения[2] обновленияКонтекста[1] "
                     "ошибкиДекодированияRabbit[1] subscribeУспех[3] subscribeОшибки[1] повторыЗапуска[2] "
                     "игнорыПоПричинам[старое_сообщение:4,несовпадение_terminal_или_component:1] "
                     "subscribeУспехПоИсточнику[таймер:2,ручной:1] "
                     "subscribeОшибкиПоИсточнику[исключение_колбэка_таймера:1] "
                     "последнееПодключениеRabbit[2024-05-01T12:31:00.000] "
                     "последнееОтключениеRabbit[2024-05-01T12:31:00.500] "
                     "последняяОшибкаRabbit[2024-05-01T12:31:00.500] "
                     "последнееОбновлениеКонтекста[2024-05-01T12:31:00.500] "
                     "последнийУспехSubscribe[2024-05-01T12:31:00.500] "
                     "последняяОшибкаSubscribe[2024-05-01T12:31:00.500] "
                     "отклоненныеСообщенияRabbit[0] устаревшийЭкран[0] устаревшийЭкранСекунд[0] "
                     "отчёты об ошибках: выключены отправка логов: выключена"));
    }

    void markLogLines()
    {
        ServiceConnectionHealth health;
        health.markRabbitError(QStringLiteral("refused"));
        health.markRabbitDecodeError(QStringLiteral("bad json"));
        health.markSubscribeError(QStringLiteral("401"), QStringLiteral("ручной"));
        health.markContextUpdated(QStringLiteral("2024-05-01T12:30:00.000Z"));
        // Logs nothing, unlike the call above it, which is why exactly one matching line is
        // expected below.
        health.markContextUpdated(std::nullopt);
        QVERIFY(m_fixture->logged(QStringLiteral("Мониторинг подключения: ошибка Rabbit [refused]")));
        QVERIFY(m_fixture->logged(QStringLiteral("Мониторинг подключения: ошибка декодирования Rabbit [bad json]")));
        QVERIFY(m_fixture->logged(QStringLiteral("Мониторинг подключения: ошибка subscribe источник[ручной] ошибка[401]")));
        const QString updated = QStringLiteral("Мониторинг подключения: контекст обновлен createdAt[");
        QCOMPARE(m_fixture->messages().filter(updated).size(), 1);
        QVERIFY(m_fixture->logged(updated + QStringLiteral("2024-05-01T12:30:00.000Z]")));
    }

    void resetKeepsLinkState()
    {
        ServiceConnectionHealth health;
        health.init();
        m_fixture->clock->advance(1min);
        health.markRabbitConnected();
        health.markRabbitIgnored(QStringLiteral("старое_сообщение"));
        // Reaches 60 minutes in one step, so the timer has to fire twice: at 30 and at 60.
        m_fixture->clock->advance(59min);

        const QStringList lines = summaries();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].contains(QStringLiteral("rabbitПодключения[1] ")));
        QVERIFY(lines[0].contains(QStringLiteral("игнорыПоПричинам[старое_сообщение:1] ")));
        // The second window starts its counts from zero, but the link is still up and the time of
        // its last connection is kept.
        QVERIFY(lines[1].contains(QStringLiteral("окноМинут[30] rabbitПодключенСейчас[true] rabbitПодключения[0] ")));
        QVERIFY(lines[1].contains(QStringLiteral("игнорыПоПричинам[-] ")));
        QVERIFY(lines[1].contains(QStringLiteral("последнееПодключениеRabbit[2024-05-01T12:31:00.000] ")));
    }

    void windowMinutesAreTruncated()
    {
        ServiceConnectionHealth health;
        // One second short of 30 minutes must read as 29; rounding would give 30. Without init()
        // the window is measured from the construction of the service.
        m_fixture->clock->advance(29min + 59s);
        health.logWindowSummary();
        // value(0) gives an empty string when there is no summary, so the check fails instead of
        // reading past the list.
        QVERIFY(summaries().value(0).startsWith(kSummary + QStringLiteral("окноМинут[29] ")));
    }

    void initRestartsTimerAndWindow()
    {
        ServiceConnectionHealth health;
        health.init();
        m_fixture->clock->advance(10min);
        health.init();
        // This is minute 39. The timer from the first init() would have fired at 30, so an empty
        // list proves that it was replaced.
        m_fixture->clock->advance(29min);
        QVERIFY(summaries().isEmpty());
        m_fixture->clock->advance(1min);
        QCOMPARE(summaries().size(), 1);
        // At minute 40 the window is 30 minutes long, not 40, because the second init() also moved
        // its start.
        QVERIFY(summaries()[0].startsWith(kSummary + QStringLiteral("окноМинут[30] ")));
    }

    void disposeWritesLastSummaryAndStops()
    {
        ServiceConnectionHealth health;
        health.init();
        m_fixture->clock->advance(5min);
        // Writes the unfinished window at once, with its real length of 5 minutes.
        health.onDispose();
        QCOMPARE(summaries().size(), 1);
        QVERIFY(summaries()[0].startsWith(kSummary + QStringLiteral("окноМинут[5] ")));
        // Long enough for two more summaries if the timer were still running.
        m_fixture->clock->advance(60min);
        QCOMPARE(summaries().size(), 1);
    }

private:
    // The summary lines logged so far, without the caller prefix.
    QStringList summaries() const
    {
        QStringList out;
        for (const QString &m : m_fixture->messages()) {
            // The logger puts the caller before the text, so the summary is searched for inside
            // the line and cut from there.
            const auto at = m.indexOf(kSummary);
            if (at >= 0)
                out << m.mid(at);
        }
        return out;
    }

    std::unique_ptr<gs::test::Fixture> m_fixture;
};

// Needs no GUI, so only a core application object is created.
QTEST_GUILESS_MAIN(TestConnectionHealth)
#include "tst_connection_health.moc"
