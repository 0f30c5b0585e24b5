// Preferences store: defaults, log lines, protected credential keys.
#include "test_support.h"

#include "app_error.h"

#include <QDirIterator>
#include <QFile>
#include <sys/stat.h>

using namespace gs;

// Exercises the preferences store through its reads, writes and removals, and compares both the
// values and the log lines they produce. Most tests take the store from the fixture's storage(),
// which hands it over ready for use; the last one takes it straight from the registry to see it
// refuse work before init(). The credential test also looks at the files on disk and opens a
// second store over the same folder.
class TstStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingKeyDefaults()
    {
        test::Fixture f;
        auto &s = f.storage();
        QCOMPARE(s.getString(QStringLiteral("ServiceDevice.keyDeviceName")), QString());
        // getString() turns a missing key into an empty string; only getStringNullable() tells
        // "missing" from "empty".
        QVERIFY(!s.getStringNullable(QStringLiteral("ServiceDevice.keyDeviceName")));
        QCOMPARE(s.getBool(QStringLiteral("ToolsFigma.figmaEnabledKey")), false);
        QVERIFY(f.logged(QStringLiteral("ToolsStorage getString[ServiceDevice.keyDeviceName][null]")));
        // A flag is read through the string path, so its log line says getString and shows null,
        // although the caller gets false.
        QVERIFY(f.logged(QStringLiteral("ToolsStorage getString[ToolsFigma.figmaEnabledKey][null]")));
    }

    void valuesAndLogLines()
    {
        test::Fixture f;
        auto &s = f.storage();
        s.putString(QStringLiteral("ServicePayloads.keyPayload"), QStringLiteral("{\"a\":1}"));
        // Flags are stored as text: the log shows putString with the value true.
        s.putBool(QStringLiteral("ServiceDebug.keySlowRequests"), true);
        QCOMPARE(s.getString(QStringLiteral("ServicePayloads.keyPayload")), QStringLiteral("{\"a\":1}"));
        QVERIFY(s.getBool(QStringLiteral("ServiceDebug.keySlowRequests")));
        // The count is taken before a read with false as second argument, which must return the
        // value without adding a log line.
        const int before = int(f.messages().size());
        QVERIFY(s.getBool(QStringLiteral("ServiceDebug.keySlowRequests"), false));
        QCOMPARE(int(f.messages().size()), before);
        s.remove(QStringLiteral("ServicePayloads.keyPayload"));
        QVERIFY(!s.getStringNullable(QStringLiteral("ServicePayloads.keyPayload")));

        // The whole log is compared, so order and number count. The flag was read twice but
        // appears once, because the second read was silent.
        const QStringList expected = {
            QStringLiteral("ToolsStorage putString[ServicePayloads.keyPayload][{\"a\":1}]"),
            QStringLiteral("ToolsStorage putString[ServiceDebug.keySlowRequests][true]"),
            QStringLiteral("ToolsStorage getString[ServicePayloads.keyPayload][{\"a\":1}]"),
            QStringLiteral("ToolsStorage getString[ServiceDebug.keySlowRequests][true]"),
            QStringLiteral("ToolsStorage remove[ServicePayloads.keyPayload]"),
            QStringLiteral("ToolsStorage getString[ServicePayloads.keyPayload][null]"),
        };
        QCOMPARE(f.messages(), expected);
    }

    // The keys whose values must be protected on disk and masked in the log; other keys, as in the
    // test above, are logged with their value.
    void credentialKeysAreSealed_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("token record") << QStringLiteral("ServiceAuth.keyStorageAuthData");
        QTest::newRow("connect answer") << QStringLiteral("ServiceTerminals.keyStorage");
        QTest::newRow("debug secret") << QStringLiteral("ServiceVorlekAdapter.keyDebugSecret");
    }

    // Writes a recognisable secret under the key, then looks for it in the files and the log, and
    // finally reads it back through a second store.
    void credentialKeysAreSealed()
    {
        QFETCH(QString, key);
        const QString secret = QStringLiteral("eyJhbGciOiJSUzI1NiJ9.token-value-4711");
        QString folder;
        {
            test::Fixture f;
            auto &s = f.storage();
            folder = s.folder();
            s.putString(key, QStringLiteral("{\"access_token\":\"%1\"}").arg(secret));
            QCOMPARE(s.getString(key), QStringLiteral("{\"access_token\":\"%1\"}").arg(secret));

            // Not in clear in any file of the folder, nor in any log line.
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            int files = 0;
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(file.fileName()));
                // The secret's own Base64 form is looked for as well, since an encoding would hide
                // the plain text without protecting it.
                QVERIFY(!bytes.contains(secret.toUtf8().toBase64()));
                ++files;
            }
            // Without this count an empty folder would pass the loop above with nothing checked.
            QVERIFY(files >= 2);
            for (const QString &m : f.messages())
                QVERIFY2(!m.contains(secret), qPrintable(m));
            QVERIFY(f.logged(QStringLiteral("ToolsStorage putString[%1]").arg(key)));

            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/protected.key")).constData(), &st), 0);
            // The mask keeps the permission bits and drops the file type; 0600 lets only the owner
            // read and write the key file.
            QCOMPARE(int(st.st_mode & 0777), 0600);

            // A fresh store over the same folder (a restart) reads it back.
            ToolsStorage again(folder);
            // The second store has to be initialised before its first read. It shares nothing in
            // memory with the first, so the value must come from the folder, key file included.
            QCoro::waitFor(again.init());
            QVERIFY(again.getString(key).contains(secret));
            again.remove(key);
            QVERIFY(!again.getStringNullable(key));
        }
    }

    void useBeforeInitIsAnError()
    {
        test::Fixture f;
        // Taken from the registry and not through f.storage(), so the store exists but has not
        // been initialised. Reading and writing must both throw, where a quiet default would hide
        // the wrong order of calls.
        auto &s = registry().get<ToolsStorage>();
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, s.getString(QStringLiteral("a.b")));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, s.putBool(QStringLiteral("a.b"), true));
    }
};

QTEST_GUILESS_MAIN(TstStorage)
#include "tst_storage.moc"
