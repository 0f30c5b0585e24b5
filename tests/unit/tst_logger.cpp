// Logger: line format, caller names, history and file trims, rebuild.
#include "test_support.h"

#include "logger/limited_file_output.h"
#include "logger/support_printer.h"
#include "async.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

using namespace gs;

namespace {

// Collects what reaches an additional output (the remote shipper's place).
struct Collector : LogOutput {
    // Keeps what arrived, in order, so a repeated or replayed line would show as an extra entry.
    QStringList messages;
    // Takes the message as logged, without the time and level that the printed lines carry.
    void output(const OutputEvent &event) override { messages << event.origin.message; }
};

// Named like a real service, so the log lines show the caller's name as the
// display's own do; kept in a namespace of its own beside the real one.
namespace sample {
// The expected lines in loggingFunctions contain the names of this struct and its methods, so
// renaming any of them breaks that test.
struct ServiceRabbit {
    void onConnected(const QString &x) { logI(x); }
    void onError(const QString &x) { logE(x, QStringLiteral("AmqpError code[320]")); }
    void inLambda()
    {
        // Logs from within a lambda, whose own part of the name must be dropped so that the line
        // still names inLambda.
        auto f = [] { logD(QStringLiteral("inside")); };
        f();
    }
};
} // namespace sample

// The final line break leaves one empty piece after the split, which is removed; empty lines
// elsewhere stay and count. A file that cannot be opened gives an empty list.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Tests that go through the shared logger build a Fixture first, for the virtual clock and the
// console history they read back. The printer, caller name and file trim tests work on their own
// objects and need none.
class TstLogger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printedLine_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("tail");
        // Three digits are printed when the microseconds make whole milliseconds, six otherwise:
        // 123000 gives .123, and 123456 in the next row gives .123456.
        QTest::newRow("info, whole millis") << qint64(123000) << int(LogLevel::Info) << QString() << QStringLiteral(".123 [I] msg");
        QTest::newRow("micros shown") << qint64(123456) << int(LogLevel::Trace) << QString() << QStringLiteral(".123456 [T] msg");
        QTest::newRow("with error") << qint64(0) << int(LogLevel::Error) << QStringLiteral("boom")
                                    << QStringLiteral(".000 [E] msg  ERROR: boom");
        // One microsecond keeps its leading zeros, and the fatal level is written as a word rather
        // than a letter.
        QTest::newRow("fatal") << qint64(1) << int(LogLevel::Fatal) << QString() << QStringLiteral(".000001 [FATAL] msg");
    }

    void printedLine()
    {
        QFETCH(qint64, micros);
        QFETCH(int, level);
        QFETCH(QString, error);
        QFETCH(QString, tail);
        const auto base = VirtualClock::defaultStart();
        // A null string in the row means no error; an empty but non-null one would be passed on as
        // an error.
        LogEvent e{LogLevel(level), QStringLiteral("msg"), error.isNull() ? std::nullopt : std::optional<QString>(error),
                   base + std::chrono::microseconds(micros)};
        const QStringList lines = SupportPrinter().log(e);
        QCOMPARE(lines.size(), 1);
        // The start of the virtual clock in seconds, formatted in local time as the printer does,
        // so the check does not depend on the machine's time zone.
        const QString date = QDateTime::fromSecsSinceEpoch(1714566600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(lines.first(), date + tail);
    }

    void callerNames_data()
    {
        // Samples in the form compilers give for a full function signature. Return type,
        // namespace, template arguments, parameters and lambda suffix must go, leaving class and
        // method joined by a dot.
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("method") << "void gs::ServiceRabbit::onMessage(const QString&)" << "ServiceRabbit.onMessage";
        QTest::newRow("lambda") << "gs::ServiceRabbit::onMessage(const QString&)::<lambda()>" << "ServiceRabbit.onMessage";
        QTest::newRow("task") << "QCoro::Task<void> gs::ServiceTerminals::connect(QString)" << "ServiceTerminals.connect";
        QTest::newRow("template class") << "void gs::Holder<int>::run() [with T = int]" << "Holder.run";
        // The parentheses inside the argument list must not be mistaken for its start; the name
        // ends before the first one.
        QTest::newRow("function pointer arg") << "int gs::A::b(void (*)(int))" << "A.b";
        QTest::newRow("free function") << "int main(int, char**)" << "main";
    }

    void callerNames()
    {
        QFETCH(QString, pretty);
        QFETCH(QString, expected);
        QCOMPARE(callerName(pretty.toLatin1().constData()), expected);
    }

    void loggingFunctions()
    {
        test::Fixture f;
        sample::ServiceRabbit rabbit;
        rabbit.onConnected(QStringLiteral("x"));
        rabbit.onError(QStringLiteral("fail"));
        rabbit.inLambda();
        const auto events = registry().get<LimitedConsoleOutput>().getCash();
        // Exactly three, so the fixture must start with an empty history and add no lines of its
        // own.
        QCOMPARE(events.size(), 3);
        // Only the end is compared, because the line begins with the time.
        QVERIFY2(events[0].lines.first().endsWith(QStringLiteral(" [I] [ServiceRabbit.onConnected] x")),
                 qPrintable(events[0].lines.first()));
        QVERIFY(events[1].lines.first().endsWith(QStringLiteral(" [E] [ServiceRabbit.onError] fail  ERROR: AmqpError code[320]")));
        QVERIFY(events[2].lines.first().endsWith(QStringLiteral(" [D] [ServiceRabbit.inLambda] inside")));
        // A tagged line has the bare tag in front, with no brackets and no caller's name.
        TaggedLogger::info(QStringLiteral("ToolsStorage"), QStringLiteral("y"));
        QCOMPARE(f.messages().last(), QStringLiteral("ToolsStorage y"));
    }

    void linesFromOtherThreadsReachTheOutputsOnTheUiThread()
    {
        test::Fixture f;
        // Records which thread each line reached the outputs on.
        struct ThreadRecorder : LogOutput {
            // Neither list is locked: they rely on the very rule under test, that output is called
            // on the UI thread alone.
            QList<QThread *> threads;
            QStringList messages;
            void output(const OutputEvent &event) override
            {
                // Taken inside output, so it names the thread that delivers the line and not the
                // one that logged it.
                threads << QThread::currentThread();
                messages << event.origin.message;
            }
        };
        auto recorder = std::make_shared<ThreadRecorder>();
        registerLogger(false, {}, {}, {}, {recorder});
        constexpr int kLines = 200;
        // Two threads log while the UI thread does, through every entry point.
        auto work = [](int from) {
            for (int i = 0; i < kLines; ++i) {
                // The remainder picks the entry point, so the 200 lines of a worker split into 67,
                // 67 and 66.
                if (i % 3 == 0)
                    logW(QStringLiteral("worker %1 line %2").arg(from).arg(i));
                else if (i % 3 == 1)
                    TaggedLogger::info(QStringLiteral("Worker%1").arg(from), QStringLiteral("line %1").arg(i));
                else
                    logger().log(LogLevel::Info, QStringLiteral("worker %1 line %2").arg(from).arg(i));
            }
        };
        std::unique_ptr<QThread> one(QThread::create(work, 1));
        std::unique_ptr<QThread> two(QThread::create(work, 2));
        one->start();
        two->start();
        for (int i = 0; i < kLines; ++i)
            logI(QStringLiteral("ui line %1").arg(i));
        // Waiting blocks this thread without running its event loop, so worker lines handed over
        // to it may still be queued here; the polling check that follows lets them through.
        QVERIFY(one->wait(10000) && two->wait(10000));
        // 200 lines from each of three threads make 600; a higher count would mean a line
        // delivered twice.
        QTRY_COMPARE(recorder->messages.size(), 3 * kLines);
        QVERIFY(std::all_of(recorder->threads.cbegin(), recorder->threads.cend(), [](QThread *t) { return t == QCoreApplication::instance()->thread(); }));
        // Each thread's lines arrive whole and in the order it logged them.
        for (const int from : {1, 2}) {
            const QStringList mine = recorder->messages.filter(QRegularExpression(QStringLiteral("(worker |Worker)%1 ").arg(from)));
            QCOMPARE(mine.size(), kLines);
            // Filtering keeps the order of arrival, so position i must hold line i; a swapped line
            // shows at the first wrong index.
            for (int i = 0; i < kLines; ++i)
                QVERIFY2(mine[i].endsWith(QStringLiteral("line %1").arg(i)), qPrintable(mine[i]));
        }
    }

    void hideRule()
    {
        test::Fixture f;
        // The rule is matched without regard to case: Secret here catches SECRET in the message.
        LoggerTools::hideLogsWithThisText = {QStringLiteral("Secret")};
        sample::ServiceRabbit().onConnected(QStringLiteral("a SECRET b"));
        // The list is global and is cleared before the check, since a failing QCOMPARE returns at
        // once and would leave the rule on for later tests.
        LoggerTools::hideLogsWithThisText.clear();
        // The caller's name stays, the whole text is replaced, and the key is shown in the rule's
        // own spelling.
        QCOMPARE(f.messages().last(),
                 QStringLiteral("[ServiceRabbit.onConnected] HIDED BY LoggerTools.collapseLogsWithThisText key[Secret]"));
    }

    void historyTrimsToNineHundred()
    {
        test::Fixture f;
        for (int i = 1; i <= 1000; ++i)
            logger().i(QString::number(i));
        QCOMPARE(registry().get<LimitedConsoleOutput>().size(), 1000);
        // A thousand lines are still kept; one more triggers a cut to 900, which leaves 102 to
        // 1001.
        logger().i(QStringLiteral("1001"));
        const auto events = registry().get<LimitedConsoleOutput>().getCash();
        QCOMPARE(events.size(), 900);
        QCOMPARE(events.first().origin.message, QStringLiteral("102"));
        QCOMPARE(events.last().origin.message, QStringLiteral("1001"));
    }

    // Long lines (a broker message is logged whole) are kept within a text
    // budget: the oldest go first, the newest always stays.
    void historyKeepsWithinItsText()
    {
        test::Fixture f;
        const QString big(20000, QLatin1Char('x'));
        // 200 lines are far below the count limit, so only the text budget can trim here.
        for (int i = 1; i <= 200; ++i)
            logger().i(QString::number(i) + big);
        const auto events = registry().get<LimitedConsoleOutput>().getCash();
        qsizetype text = 0;
        for (const auto &event : events) {
            // An event is counted as its raw message and as its printed lines, so one of these
            // costs a little over 40,000 characters.
            text += event.origin.message.size();
            for (const QString &line : event.lines)
                text += line.size();
        }
        QVERIFY2(text <= LimitedConsoleOutput::kTextLimit, qPrintable(QString::number(text)));
        // Getting under the budget must not empty the history: several lines still have to remain.
        QVERIFY(events.size() >= 5);
        QVERIFY(events.last().origin.message.startsWith(QStringLiteral("200x")));
        // One line beyond the whole budget is still kept, alone.
        logger().i(QString(LimitedConsoleOutput::kTextLimit, QLatin1Char('y')));
        QCOMPARE(registry().get<LimitedConsoleOutput>().size(), 1);
    }

    void fileTrimKeepsNewestAndCutsLongLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app_logs.txt"));
        {
            // An earlier run left 10 lines.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // These lines count towards the limit, so the output has to take account of what the
            // file held before it was opened.
            for (int i = 0; i < 10; ++i)
                old.write("old\r\n");
        }
        LimitedFileOutput out({}, {}, {}, path);
        auto event = [](const QString &text) { return OutputEvent{LogEvent{}, {text}}; };
        // 10 old lines and 490 new ones make exactly 500, which is still left untrimmed.
        for (int i = 1; i <= 490; ++i)
            out.output(event(QString::number(i)));
        out.flush();
        QCOMPARE(fileLines(path).size(), 500);
        out.output(event(QString(8000, QLatin1Char('x'))));
        out.flush();
        QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 400);
        QCOMPARE(lines.last(), QString(5000, QLatin1Char('x')));
        QCOMPARE(lines.first(), QStringLiteral("92"));
        // Appends after a trim continue the same file, nothing lost or doubled.
        for (int i = 0; i < 5; ++i)
            out.output(event(QStringLiteral("after%1").arg(i)));
        out.flush();
        lines = fileLines(path);
        // 400 + 5 lines: the count goes on from the trimmed file, so no second trim is due.
        QCOMPARE(lines.size(), 405);
        QCOMPARE(lines.last(), QStringLiteral("after4"));
        QCOMPARE(lines.filter(QStringLiteral("after")).size(), 5);
    }

    void updateLoggerReplaysAndKeepsRemoteOutput()
    {
        test::Fixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app_logs.txt"));
        // Set before updateLogger runs, so that the file output it creates writes to this path.
        setLogFilePathOverride(path);
        auto remote = std::make_shared<Collector>();
        registerLogger(false, {}, {}, {}, {remote});
        logger().i(QStringLiteral("first"));
        logger().i(QStringLiteral("second"));
        QCOMPARE(remote->messages.size(), 2);

        bool done = false;
        auto run = [](bool &flag) -> QCoro::Task<void> {
            co_await updateLogger(true);
            flag = true;
        };
        gs::detach(run(done));
        // Checked before the clock moves: the file output is registered in the first stretch of
        // the task, ahead of any wait on the clock.
        QVERIFY(registry().isRegistered<LimitedFileOutput>());
        // The clock is stepped by hand while the task runs detached; blocking on the task here
        // would keep the clock from moving.
        f.clock->advance(Millis(10));
        f.clock->advance(Millis(10));
        QVERIFY(done);
        logger().i(QStringLiteral("third"));
        registry().get<LimitedFileOutput>().flush();

        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 3);
        // Each replayed line: new time, "[I]", then the earlier printed line.
        QVERIFY2(lines[0].contains(QStringLiteral(" [I] ")) && lines[0].endsWith(QStringLiteral(" [I] first")),
                 qPrintable(lines[0]));
        // A replayed message is the earlier printed line, so its own level mark follows the new
        // one. The third line was printed once and has a single mark.
        QCOMPARE(lines[0].count(QStringLiteral("[I]")), 2);
        QVERIFY(lines[2].endsWith(QStringLiteral(" [I] third")));
        QCOMPARE(lines[2].count(QStringLiteral("[I]")), 1);

        // The remote output saw the new line once and no replay.
        QCOMPARE(remote->messages, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));

        // Asking for the state it is already in does nothing.
        auto *before = &registry().get<LimitedFileOutput>();
        // This can be awaited directly: with nothing to rebuild, the call ends without the clock
        // moving.
        QCoro::waitFor(updateLogger(true));
        // The same address shows that the existing output was left in place and not replaced by a
        // new one.
        QCOMPARE(&registry().get<LimitedFileOutput>(), before);
        setLogFilePathOverride(std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstLogger)
#include "tst_logger.moc"
