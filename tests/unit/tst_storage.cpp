// Preferences store: defaults, log lines, protected credential keys.
#include "test_support.h"

#include "app_error.h"
#include "tools/atomic_file.h"
#include "tools/secret_store.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <sys/stat.h>

using namespace gs;

namespace {

// Checks the preferences store on real files: its defaults, its log lines, the sealing of
// credential values, and its recovery when the key file is damaged or half written. Helpers read
// and write the files directly, past the store, to see or cause what the store itself would not
// show. A restart is played by opening a second ToolsStorage over the same folder, and init has to
// finish before a store is used. The last tests cover atomicFile::write on its own and a store
// used too early.
const QString kTokenKey = QStringLiteral("ServiceAuth.keyStorageAuthData");

// Gives the nine permission bits of a file, or -1 if stat fails, a value no real mode can equal.
// The mask drops the file type: a regular file with mode 0100600 gives 0600.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Reads past the store. A file that cannot be opened gives the same empty result as an empty file.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The store as the next start makes it, its reports kept in `reports`.
std::unique_ptr<ToolsStorage> restartedStore(const QString &folder, QList<std::exception_ptr> &reports)
{
    // The callback holds a reference to the caller's list, so the list must live longer than the
    // returned store.
    auto store = std::make_unique<ToolsStorage>(folder, [&reports](const std::exception_ptr &e) { reports << e; });
    QCoro::waitFor(store->init());
    return store;
}

// Replaces the file in place with exactly these bytes. It returns void because the QtTest checks
// leave a function without a value; a failed check here ends the helper, not the test that called
// it.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Each test of the store builds its own fixture and so starts with fresh values; the atomicFile
// tests need just a temporary folder.
class TstStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingKeyDefaults()
    {
        test::Fixture f;
        auto &s = f.storage();
        // The empty string alone does not show that the key is absent, since a stored empty text
        // would compare equal. The nullable getter in the next check does.
        QCOMPARE(s.getString(QStringLiteral("ServiceDevice.keyDeviceName")), QString());
        QVERIFY(!s.getStringNullable(QStringLiteral("ServiceDevice.keyDeviceName")));
        QCOMPARE(s.getBool(QStringLiteral("ToolsFigma.figmaEnabledKey")), false);
        QVERIFY(f.logged(QStringLiteral("ToolsStorage getString[ServiceDevice.keyDeviceName][null]")));
        // Reading a bool is logged as getString too.
        QVERIFY(f.logged(QStringLiteral("ToolsStorage getString[ToolsFigma.figmaEnabledKey][null]")));
    }

    void valuesAndLogLines()
    {
        test::Fixture f;
        auto &s = f.storage();
        s.putString(QStringLiteral("ServicePayloads.keyPayload"), QStringLiteral("{\"a\":1}"));
        s.putBool(QStringLiteral("ServiceDebug.keySlowRequests"), true);
        QCOMPARE(s.getString(QStringLiteral("ServicePayloads.keyPayload")), QStringLiteral("{\"a\":1}"));
        QVERIFY(s.getBool(QStringLiteral("ServiceDebug.keySlowRequests")));
        const int before = int(f.messages().size());
        // With false as the second argument the value is still returned, but the read leaves no
        // log line, as the unchanged count shows.
        QVERIFY(s.getBool(QStringLiteral("ServiceDebug.keySlowRequests"), false));
        QCOMPARE(int(f.messages().size()), before);
        s.remove(QStringLiteral("ServicePayloads.keyPayload"));
        QVERIFY(!s.getStringNullable(QStringLiteral("ServicePayloads.keyPayload")));

        // Seven calls give six lines, as the silent read is missing. Plain values appear in full,
        // bools as text, and a read after remove shows null.
        const QStringList expected = {
            QStringLiteral("ToolsStorage putString[ServicePayloads.keyPayload][{\"a\":1}]"),
            QStringLiteral("ToolsStorage putString[ServiceDebug.keySlowRequests][true]"),
            QStringLiteral("ToolsStorage getString[ServicePayloads.keyPayload][{\"a\":1}]"),
            QStringLiteral("ToolsStorage getString[ServiceDebug.keySlowRequests][true]"),
            QStringLiteral("ToolsStorage remove[ServicePayloads.keyPayload]"),
            QStringLiteral("ToolsStorage getString[ServicePayloads.keyPayload][null]"),
        };
        // The whole list is compared, so an additional line or another order fails as well.
        QCOMPARE(f.messages(), expected);
    }

    void credentialKeysAreSealed_data()
    {
        // Each of these keys must be sealed by the store without the caller asking for it: the
        // test below uses the ordinary putString.
        QTest::addColumn<QString>("key");
        QTest::newRow("token record") << QStringLiteral("ServiceAuth.keyStorageAuthData");
        QTest::newRow("connect answer") << QStringLiteral("ServiceTerminals.keyStorage");
        QTest::newRow("debug secret") << QStringLiteral("ServiceVorlekAdapter.keyDebugSecret");
    }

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
            // Counted so that the search cannot pass by finding nothing to search; the check after
            // the loop wants at least two files.
            int files = 0;
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(file.fileName()));
                QVERIFY(!bytes.contains(secret.toUtf8().toBase64()));
                ++files;
            }
            QVERIFY(files >= 2);
            for (const QString &m : f.messages())
                QVERIFY2(!m.contains(secret), qPrintable(m));
            // The write is still logged with its key, though the value must not appear in any
            // line.
            QVERIFY(f.logged(QStringLiteral("ToolsStorage putString[%1]").arg(key)));

            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/protected.key")).constData(), &st), 0);
            // Only the owner may read or write the key that opens the sealed values.
            QCOMPARE(int(st.st_mode & 0777), 0600);

            // A fresh store over the same folder (a restart) reads it back.
            ToolsStorage again(folder);
            QCoro::waitFor(again.init());
            QVERIFY(again.getString(key).contains(secret));
            again.remove(key);
            QVERIFY(!again.getStringNullable(key));
        }
    }

    // A key file a power cut left short (or anything else where the key
    // belongs) costs the sealed values, never the start: it is set aside,
    // reported, and a new key serves.
    void damagedKeyFile_data()
    {
        // damage is what stands in the key file, folder puts a directory in its place, and problem
        // is the text expected in the report.
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QByteArray() << false << QStringLiteral("holds 0 bytes instead of 32");
        // Readable text on purpose: the test later searches the log lines for these bytes.
        QTest::newRow("ten bytes") << QByteArray("k3y-bytes!") << false << QStringLiteral("holds 10 bytes instead of 32");
        // One byte over 32: a file that is too long is refused as well, not cut to size.
        QTest::newRow("a byte too many") << QByteArray(33, 'k') << false << QStringLiteral("holds 33 bytes instead of 32");
        QTest::newRow("a folder") << QByteArray() << true << QStringLiteral("is not a file");
    }

    void damagedKeyFile()
    {
        QFETCH(QByteArray, damage);
        QFETCH(bool, folder);
        QFETCH(QString, problem);
        test::Fixture f;
        const QString dir = f.storage().folder();
        f.storage().putString(kTokenKey, QStringLiteral("{\"access_token\":\"sealed-before\"}"));
        // A value outside the sealed keys, to show that losing the key costs nothing else.
        f.storage().putString(QStringLiteral("ServicePayloads.keyPayload"), QStringLiteral("plain"));
        const QString keyPath = dir + QStringLiteral("/protected.key");
        // The name must be free before a directory can be created under it.
        QVERIFY(QFile::remove(keyPath));
        if (folder)
            QVERIFY(QDir(dir).mkdir(QStringLiteral("protected.key")));
        else
            writeRaw(keyPath, damage);

        QList<std::exception_ptr> reports;
        const auto restarted = restartedStore(dir, reports);
        QVERIFY(!restarted->getStringNullable(kTokenKey));
        QCOMPARE(restarted->getString(QStringLiteral("ServicePayloads.keyPayload")), QStringLiteral("plain"));

        // Logged and reported once, naming the file and what is wrong with it.
        QCOMPARE(reports.size(), 1);
        const QString reported = errorText(reports.first());
        // An exception_ptr does not show its type, so it is thrown again to check it.
        QVERIFY_THROWS_EXCEPTION(SecretKeyFileError, std::rethrow_exception(reports.first()));
        QVERIFY2(reported.contains(QStringLiteral("key file ") + keyPath + QLatin1Char(' ') + problem), qPrintable(reported));
        QCOMPARE(f.levelOf(QStringLiteral("key file ") + keyPath), std::optional<LogLevel>(LogLevel::Error));
        // An empty text is contained in every message, so the search makes sense only for rows
        // that have damage bytes. They are looked for as text, as hex and as Base64.
        if (!damage.isEmpty()) {
            for (const QString &m : f.messages())
                QVERIFY2(!m.contains(QString::fromLatin1(damage)) && !m.contains(QString::fromLatin1(damage.toHex()))
                             && !m.contains(QString::fromLatin1(damage.toBase64())),
                         qPrintable(m));
        }
        // The value sealed under the old key is gone from the file too.
        QVERIFY(f.logged(QStringLiteral("the stored value of ") + kTokenKey + QStringLiteral(" does not open")));
        // Opens the file directly, because the store answers null both for a value it cannot open
        // and for one that is gone.
        QVERIFY(!QSettings(dir + QStringLiteral("/protected.ini"), QSettings::IniFormat).contains(kTokenKey));

        // Set aside for support to look at, as it was.
        const QStringList aside = QDir(dir).entryList({QStringLiteral("protected.key.damaged-*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(aside.first(), QStringLiteral("protected.key.damaged-20240501-123000"));
        const QString asidePath = dir + QLatin1Char('/') + aside.first();
        // A directory is set aside as a directory, so whatever stood at the key's place keeps its
        // kind.
        QCOMPARE(QFileInfo(asidePath).isDir(), folder);
        if (!folder)
            QCOMPARE(contentOf(asidePath), damage);

        // The new key serves now and after a restart.
        QCOMPARE(contentOf(keyPath).size(), 32);
        QCOMPARE(modeOf(keyPath), 0600);
        restarted->putString(kTokenKey, QStringLiteral("sealed-after"));
        QCOMPARE(restarted->getString(kTokenKey), QStringLiteral("sealed-after"));
        // A third store over the same folder must open what the second one sealed, which shows
        // that the new key was written to disk and not just held in memory.
        QCOMPARE(restartedStore(dir, reports)->getString(kTokenKey), QStringLiteral("sealed-after"));
        // Still the single report from the first restart: the new key file was accepted this time.
        QCOMPARE(reports.size(), 1);
    }

    // What a write cut short leaves beside the key file is never read for it.
    void interruptedKeyWrite_data()
    {
        QTest::addColumn<bool>("keyWritten");
        QTest::newRow("cut at the first start: no key yet") << false;
        QTest::newRow("key in place") << true;
    }

    void interruptedKeyWrite()
    {
        QFETCH(bool, keyWritten);
        test::Fixture f;
        const QString dir = f.storage().folder();
        const QString keyPath = dir + QStringLiteral("/protected.key");
        QByteArray key;
        if (keyWritten) {
            // Storing a sealed value guarantees that a key file exists; its bytes are kept to
            // compare at the end.
            f.storage().putString(kTokenKey, QStringLiteral("sealed-before"));
            key = contentOf(keyPath);
            QCOMPARE(key.size(), 32);
        }
        // Named like a temporary file of the key write, with a random-looking ending, as if the
        // program had stopped before renaming it.
        const QString leftover = keyPath + QStringLiteral(".tmp-Ab12Cd");
        writeRaw(leftover, QByteArray("half a key"));

        QList<std::exception_ptr> reports;
        const auto restarted = restartedStore(dir, reports);
        // With a key in place the old value still opens. In the other row nothing was ever stored,
        // so null is the right answer.
        QCOMPARE(restarted->getStringNullable(kTokenKey), keyWritten ? std::optional<QString>(QStringLiteral("sealed-before")) : std::nullopt);
        restarted->putString(kTokenKey, QStringLiteral("sealed-after"));
        // The leftover is not a damaged key: it is cleared away without a report.
        QVERIFY(reports.isEmpty());
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(contentOf(keyPath).size(), 32);
        // The key must be the same, byte for byte; a new one would make the value sealed earlier
        // unreadable.
        if (keyWritten)
            QCOMPARE(contentOf(keyPath), key);
    }

    void atomicWrite_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("over an old file") << true;
    }

    // Replaced whole, 0600, nothing left beside it.
    void atomicWrite()
    {
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("state"));
        if (existing) {
            writeRaw(path, QByteArray("old content"));
            // Gives the old file mode 0604, so the 0600 expected below cannot be inherited from
            // it.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        }
        QString error;
        QVERIFY2(atomicFile::write(path, QByteArray("new"), &error), qPrintable(error));
        QCOMPARE(contentOf(path), QByteArray("new"));
        QCOMPARE(modeOf(path), 0600);
        // Hidden files are listed too, so a forgotten temporary file would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("state")});
    }

    // A write that fails leaves what was there and no temporary file.
    void atomicWriteFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("state"));
        // Makes the target a directory with something in it. A file cannot be renamed over it, so
        // the write fails at its last step, when the new content already exists.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("state/inside")));
        QString error;
        QVERIFY(!atomicFile::write(path, QByteArray("new"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("state/inside"))).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("state")});
        // The parent folder does not exist, and write reports failure instead of creating it.
        QVERIFY(!atomicFile::write(dir.filePath(QStringLiteral("missing/state")), QByteArray("new"), &error));
    }

    void useBeforeInitIsAnError()
    {
        test::Fixture f;
        // Taken straight from the registry, where the store is not yet initialised; f.storage(),
        // used in the other tests, returns one that is ready.
        auto &s = registry().get<ToolsStorage>();
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, s.getString(QStringLiteral("a.b")));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, s.putBool(QStringLiteral("a.b"), true));
    }
};

// These tests need an event loop but no windows or fonts, so a core application without GUI is
// enough.
QTEST_GUILESS_MAIN(TstStorage)
#include "tst_storage.moc"
