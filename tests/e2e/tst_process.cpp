// The program as a user starts it: options, settings errors, start-up, exit.
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The id is pasted into the text unescaped, as both connection.terminal_id and terminal.id, so it
// must hold no quote or backslash. payloadJson("T-arg") gives "T-arg" in both places.
QString payloadJson(const QString &terminalId)
{
    return QStringLiteral(R"({"connection":{"terminal_id":")") + terminalId
        + QStringLiteral(R"(","component_name":"pos-plugin"},"terminal_info":{"terminal":{"id":")") + terminalId
        + QStringLiteral(R"(","name":"Касса"},"terminal_group":{"id":"g","name":"Зал"},)"
                         R"("restaurant":{"name":"Ресторан","company_name":"ООО","address":"ул. 1"}}})");
}

} // namespace

// Every test runs the built program as a child process and judges it from outside: exit code,
// output, and the files it leaves. Each test makes its own temporary home and declares it before
// the process, so on an early return the process is destroyed, and thereby killed, before its
// folder is removed.
class TstProcess : public QObject {
    Q_OBJECT

    QProcessEnvironment env(const QTemporaryDir &home) const
    {
        // Starts from the caller's environment so the child keeps what it needs to load its
        // libraries; the lines below then redirect what would touch the user's own files or
        // screen.
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HOME"), home.path());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        e.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        // A value set in the developer's shell would otherwise be inherited by the child and could
        // affect the result.
        e.remove(QStringLiteral("GUEST_SCREEN_SETTINGS"));
        return e;
    }

private Q_SLOTS:
    void versionAndHelpNeedNoScreen()
    {
        QTemporaryDir home;
        for (const QString &option : {QStringLiteral("--version"), QStringLiteral("--help")}) {
            QProcess p;
            auto e = env(home);
            // Overrides the offscreen platform from env(). With xcb and no DISPLAY a GUI
            // application cannot start, so exit code 0 shows that the option was answered before
            // any screen was needed.
            e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            e.remove(QStringLiteral("DISPLAY"));
            p.setProcessEnvironment(e);
            p.start(QStringLiteral(GS_BINARY), {option});
            QVERIFY(p.waitForFinished(20000));
            QCOMPARE(p.exitCode(), 0);
            QVERIFY(p.readAllStandardOutput().contains("guest-screen"));
        }
    }

    void badSettingsIsOneClearLine()
    {
        QTemporaryDir home;
        QFile bad(home.filePath(QStringLiteral("bad.json")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Valid JSON with a number where the test expects a complaint, so the error must come from
        // checking the value and not from parsing.
        bad.write(R"({"tokenServiceUrl": 42})");
        // Closing flushes the buffered text; the child must find the whole file when it starts.
        bad.close();
        QProcess p;
        p.setProcessEnvironment(env(home));
        p.start(QStringLiteral(GS_BINARY), {QStringLiteral("--settings"), bad.fileName()});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        // trimmed() has already dropped the final line break, so one still present means a second
        // line of output.
        QVERIFY2(!err.contains(QLatin1Char('\n')), qPrintable(err));
        QVERIFY(err.contains(bad.fileName()) && err.contains(QStringLiteral("\"tokenServiceUrl\"")));
    }

    // Qt Test runs pairingFromCommandLine() once per row. The seeded pairing is T-stored with 300
    // seconds, so a row expecting those values says that the argument changed nothing.
    void pairingFromCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("logLine");
        QTest::addColumn<QString>("storedTerminal");
        QTest::addColumn<int>("storedSeconds");
        QTest::newRow("no argument: the stored pairing stays") << QStringList() << QByteArray("[App.tryParsePayloadData] Args is empty skip")
                                                               << QStringLiteral("T-stored") << 300;
        // Both values differ from the seeded ones: T-arg with 1 second in place of T-stored with
        // 300. A payload merged only in part would fail one of the two comparisons.
        QTest::newRow("payload: replaces it") << QStringList{payloadJson(QStringLiteral("T-arg"))}
                                              << QByteArray("[App.tryParsePayloadData] step2 payload ") << QStringLiteral("T-arg") << 1;
        QTest::newRow("file path: nothing stored") << QStringList{QStringLiteral("/tmp/payload.json")}
                                                   << QByteArray("[App.tryParsePayloadData] Error parse args") << QStringLiteral("T-stored")
                                                   << 300;
        // This argument parses as JSON, yet T-x must not be stored: a payload lacking a part is
        // refused whole.
        QTest::newRow("no terminal_info: nothing stored")
            << QStringList{QStringLiteral(R"({"connection":{"terminal_id":"T-x","component_name":"c"}})")}
            << QByteArray("[App.tryParsePayloadData] Error parse args") << QStringLiteral("T-stored") << 300;
    }

    // The pairing the display holds once started, given a stored one.
    void pairingFromCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, logLine);
        QFETCH(QString, storedTerminal);
        QFETCH(int, storedSeconds);
        QTemporaryDir home;
        // Must lie under the XDG_CONFIG_HOME that env() sets, or the child would not see the
        // seeded pairing.
        const QString preferences = home.filePath(QStringLiteral("config/GuestScreen/guest-screen/preferences.ini"));
        const QString key = QStringLiteral("ServicePayloads.keyPayload");
        {
            // The inner scope matters: QSettings writes its pending changes when destroyed, so the
            // file is on disk before the child starts.
            QSettings seeded(preferences, QSettings::IniFormat);
            seeded.setValue(key, QStringLiteral(R"({"seconds_left":300,"payload":)") + payloadJson(QStringLiteral("T-stored"))
                                     + QLatin1Char('}'));
        }
        QProcess p;
        p.setProcessEnvironment(env(home));
        p.start(QStringLiteral(GS_BINARY), QStringList{QStringLiteral("--settings"), QStringLiteral(GS_SOURCE_DIR "/config/demo.json"),
                                                       QStringLiteral("--windowed")}
                                               + args);
        QVERIFY(p.waitForStarted());
        QByteArray err;
        // Each retry drains the pipe, so output is added to err. This finds a marker split between
        // two reads and keeps the earlier lines for the logLine check below.
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("[App.instanceApp] root view shown"), 30000);
        p.terminate();
        // The file is read only after the child has ended, so nothing it writes on the way out is
        // missed.
        QVERIFY(p.waitForFinished(20000));
        QVERIFY2(err.contains(logLine), err.constData());

        // A missing key or broken JSON gives an empty object, whose seconds read as 0 and match no
        // row.
        const QJsonObject stored = QJsonDocument::fromJson(QSettings(preferences, QSettings::IniFormat).value(key).toString().toUtf8()).object();
        QCOMPARE(stored.value(QStringLiteral("seconds_left")).toInt(), storedSeconds);
        QCOMPARE(stored.value(QStringLiteral("payload"))[QStringLiteral("connection")][QStringLiteral("terminal_id")].toString(),
                 storedTerminal);
    }

    void startsAndStopsOnSigterm()
    {
        QTemporaryDir home;
        QProcess p;
        p.setProcessEnvironment(env(home));
        // The last argument is no payload on purpose: it must be logged as an error without
        // stopping the start.
        p.start(QStringLiteral(GS_BINARY), {QStringLiteral("--settings"), QStringLiteral(GS_SOURCE_DIR "/config/demo.json"),
                                            QStringLiteral("--windowed"), QStringLiteral("not-json")});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("[App.instanceApp] root view shown"), 30000);
        QVERIFY(err.contains("[App.tryParsePayloadData] Error parse args"));
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        // A process killed by an unhandled SIGTERM is reported as CrashExit, so this shows that
        // the signal was turned into an orderly exit.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // Collects what was written after the root view appeared, including the shutdown line.
        err += p.readAllStandardError();
        QVERIFY(err.contains("[App.shutdown] application exit"));
    }

    void renderDrawsAStateWithoutNetwork_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("show");
        // Three presets by two states make six rows, named like "basic alert".
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *show : {"alert", "confirm"})
                QTest::addRow("%s %s", preset, show) << QString::fromLatin1(preset) << QString::fromLatin1(show);
    }

    // A picture of a state, from settings whose back ends do not exist.
    void renderDrawsAStateWithoutNetwork()
    {
        QFETCH(QString, preset);
        QFETCH(QString, show);
        QTemporaryDir home;
        const QString out = home.filePath(QStringLiteral("state.png"));
        QProcess p;
        p.setProcessEnvironment(env(home));
        p.start(QStringLiteral(GS_BINARY), {QStringLiteral("--settings"), QStringLiteral(GS_SOURCE_DIR "/config/demo.json"),
                                            QStringLiteral("--render"), QStringLiteral("--preset"), preset, QStringLiteral("--show"), show,
                                            QStringLiteral("--size"), QStringLiteral("800x600"), QStringLiteral("-o"), out});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(err.contains("WidgetAlert: Создано окно ошибки."), err.constData());
        // No request may appear in the log, even a failed one.
        QVERIFY2(!err.contains("Request =>"), err.constData());
        const QImage image(out);
        // An image that could not be loaded has size 0x0, so this also catches a missing or
        // unreadable file.
        QCOMPARE(image.size(), QSize(800, 600));
    }

    // A context file that shows the gallery's own pictures is drawn with
    // them, as the gallery draws the same context.
    void renderOfAContextFileShowsTheGallerysPictures()
    {
        QTemporaryDir home;
        const auto draw = [&](const QStringList &what, const QString &name) {
            const QString out = home.filePath(name);
            QProcess p;
            p.setProcessEnvironment(env(home));
            p.start(QStringLiteral(GS_BINARY), QStringList{QStringLiteral("--settings"), QStringLiteral(GS_SOURCE_DIR "/config/demo.json"),
                                                           QStringLiteral("--render"), QStringLiteral("--size"), QStringLiteral("800x600"),
                                                           QStringLiteral("-o"), out}
                                                   + what);
            // QVERIFY returns without a value and cannot be used in this lambda, so a failed run
            // is logged here and shows up later as a null image.
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                qWarning().noquote() << p.readAllStandardError();
            // One common format without transparency, so the comparison below depends on colours
            // alone.
            return QImage(out).convertToFormat(QImage::Format_RGB32);
        };
        const QImage fromFile = draw({QStringLiteral("--context"), QStringLiteral(GS_SOURCE_DIR "/src/views/render/promo-one.json")},
                                     QStringLiteral("file.png"));
        const QImage fromState = draw({QStringLiteral("--show"), QStringLiteral("promo-one")}, QStringLiteral("state.png"));
        // Two null images compare equal, so without this check two failed renders would pass.
        QVERIFY(!fromState.isNull());
        QVERIFY(fromFile == fromState);
    }

    // A developer's picture never changes what the display itself stores:
    // the mock-up and debug switches, the pairing, the picture cache.
    void renderLeavesTheDisplaysOwnStateAlone()
    {
        QTemporaryDir home;
        const QString out = home.filePath(QStringLiteral("state.png"));
        // The three runs share one home and one output file, so a single search at the end covers
        // them all.
        for (const QString show : {QStringLiteral("figma-overlay"), QStringLiteral("debug-overlay"), QStringLiteral("idle-eight")}) {
            QProcess p;
            p.setProcessEnvironment(env(home));
            p.start(QStringLiteral(GS_BINARY), {QStringLiteral("--settings"), QStringLiteral(GS_SOURCE_DIR "/config/demo.json"),
                                                QStringLiteral("--render"), QStringLiteral("--show"), show, QStringLiteral("-o"), out});
            QVERIFY(p.waitForFinished(60000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
        QStringList written;
        // Hidden files and subfolders are included, since settings and caches often live there.
        // Empty folders do not count.
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // Both paths are built from home.path(), so comparing them as text is enough to leave
            // out the requested picture.
            if (file != out)
                written << file;
        }
        QVERIFY2(written.isEmpty(), qPrintable(written.join(QLatin1Char('\n'))));
    }
};

// The test itself needs no GUI application: the windows belong to the child processes, and QImage
// works without one.
QTEST_GUILESS_MAIN(TstProcess)
#include "tst_process.moc"
