// The program as a user starts it: options, settings errors, start-up, exit.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstProcess : public QObject {
    Q_OBJECT

    QProcessEnvironment env(const QTemporaryDir &home) const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HOME"), home.path());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        e.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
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
        bad.write(R"({"tokenServiceUrl": 42})");
        bad.close();
        QProcess p;
        p.setProcessEnvironment(env(home));
        p.start(QStringLiteral(GS_BINARY), {QStringLiteral("--settings"), bad.fileName()});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        QVERIFY2(!err.contains(QLatin1Char('\n')), qPrintable(err));
        QVERIFY(err.contains(bad.fileName()) && err.contains(QStringLiteral("\"tokenServiceUrl\"")));
    }

    void startsAndStopsOnSigterm()
    {
        QTemporaryDir home;
        QProcess p;
        p.setProcessEnvironment(env(home));
        p.start(QStringLiteral(GS_BINARY), {QStringLiteral("--settings"), QStringLiteral(GS_SOURCE_DIR "/config/demo.json"),
                                            QStringLiteral("--windowed"), QStringLiteral("not-json")});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("[App.instanceApp] root view shown"), 30000);
        QVERIFY(err.contains("[App.tryParsePayloadData] Error parse args"));
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        err += p.readAllStandardError();
        QVERIFY(err.contains("[App.shutdown] application exit"));
    }
};

QTEST_GUILESS_MAIN(TstProcess)
#include "tst_process.moc"
