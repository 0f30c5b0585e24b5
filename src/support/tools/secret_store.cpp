/*
 * Keeps credential values sealed in an INI file, each as base64 text under its plain key name. A
 * write seals the value and then stores it; a read decodes and opens it, and drops an entry that
 * does not open. Outside Windows both go through ensureKey, which loads the key file or makes a
 * new key, once, and holds it in memory for the life of the store. Trouble with the key file is
 * reported rather than thrown, so the store goes on with a new key. On Windows DPAPI looks after
 * the keys.
 */
#include "secret_store.h"

#include "../logger/logger.h"
#include "../utils/clock.h"
#include "atomic_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <dpapi.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gs {

SecretStore::SecretStore(QString folder, ReportLink report) : m_folder(std::move(folder)), m_report(std::move(report)) {}

QString SecretStore::storePath() const
{
    return m_folder + QStringLiteral("/protected.ini");
}

QString SecretStore::keyPath() const
{
    return m_folder + QStringLiteral("/protected.key");
}

// May change the file, since an entry that fails to open is deleted. A stored empty text comes
// back as an empty string, not as absent.
std::optional<QString> SecretStore::read(const QString &key)
{
    QSettings store(storePath(), QSettings::IniFormat);
    const QVariant v = store.value(key);
    if (!v.isValid())
        return std::nullopt;
    auto plain = open(QByteArray::fromBase64(v.toString().toLatin1()));
    if (!plain) {
        // Sealed under a key that was replaced: it never opens again, so it
        // goes, and the next start does not meet it.
        logW(QStringLiteral("the stored value of %1 does not open with the key of %2; it counts as absent and is removed")
                 .arg(key, keyPath()));
        store.remove(key);
        atomicFile::sync(store);
        return std::nullopt;
    }
    return QString::fromUtf8(*plain);
}

void SecretStore::write(const QString &key, const QString &value)
{
    QDir().mkpath(m_folder);
    // Sealed before the settings file is touched: if sealing throws, the earlier value stays in
    // place.
    const QByteArray sealed = seal(value.toUtf8());
#if !defined(Q_OS_WIN)
    // Qt keeps an existing file's mode when it replaces it: made 0600 before
    // the first write, the file is never readable by others.
    const QByteArray path = QFile::encodeName(storePath());
    // O_EXCL makes this succeed only when the file is new; an existing one is left alone here and
    // gets its mode from the chmod below. The leading :: is needed because the member function
    // open hides the system call.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
#endif
    QSettings store(storePath(), QSettings::IniFormat);
    store.setValue(key, QString::fromLatin1(sealed.toBase64()));
    atomicFile::sync(store);
#if !defined(Q_OS_WIN)
    ::chmod(path.constData(), 0600);
#endif
}

// Needs no key, so an entry can be removed even when it could not be opened.
void SecretStore::remove(const QString &key)
{
    QSettings store(storePath(), QSettings::IniFormat);
    store.remove(key);
    atomicFile::sync(store);
}

void SecretStore::report(const QString &problem)
{
    TaggedLogger::error(QStringLiteral("SecretStore"), problem);
    if (m_report) {
        // What the callback throws is swallowed, so that ensureKey still gets to make and keep its
        // new key.
        try {
            m_report(std::make_exception_ptr(SecretKeyFileError(QStringLiteral("SecretStore: ") + problem)));
        } catch (...) {
        }
    }
}

#if defined(Q_OS_WIN)

void SecretStore::ensureKey()
{
}

QByteArray SecretStore::seal(const QByteArray &plain)
{
    // DPAPI takes a non-const pointer but only reads the input, hence the const_cast. With UI
    // forbidden, a call that would need a prompt fails instead.
    DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE *>(const_cast<char *>(plain.constData()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw AppError(QStringLiteral("SecretStore: CryptProtectData failed"));
    // Copied out because the API allocates the output buffer and leaves it to the caller to
    // release with LocalFree.
    QByteArray result(reinterpret_cast<const char *>(out.pbData), int(out.cbData));
    LocalFree(out.pbData);
    return result;
}

std::optional<QByteArray> SecretStore::open(const QByteArray &sealed)
{
    DATA_BLOB in{DWORD(sealed.size()), reinterpret_cast<BYTE *>(const_cast<char *>(sealed.constData()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray result(reinterpret_cast<const char *>(out.pbData), int(out.cbData));
    LocalFree(out.pbData);
    return result;
}

#else

namespace {

// What the key file holds: the key, nothing (none yet), or why it cannot serve.
struct KeyFile {
    // At most one of the two is set; both empty means that there is no key file yet.
    std::optional<QByteArray> key;
    std::optional<QString> problem;
};

KeyFile readKeyFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as a first start. Any other failure, such as denied
        // permission, is a problem that leads to the file being set aside.
        if (errno == ENOENT)
            return {};
        return {std::nullopt, QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)))};
    }
    KeyFile out;
    struct stat st {};
    // Checked on the open descriptor, so the checks and the read concern the same file. A
    // directory can be opened read-only as well and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.problem = QStringLiteral("is not a file");
    } else if (st.st_size != crypto_secretbox_KEYBYTES) {
        out.problem = QStringLiteral("holds %1 bytes instead of %2").arg(qint64(st.st_size)).arg(crypto_secretbox_KEYBYTES);
    } else {
        QByteArray key(crypto_secretbox_KEYBYTES, '\0');
        qsizetype got = 0;
        // A read may return fewer bytes than asked for, so it goes on from where it stopped; an
        // end of file before the full key leaves got short and is reported below.
        while (got < key.size()) {
            const ssize_t n = ::read(fd, key.data() + got, size_t(key.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got == key.size())
            out.key = std::move(key);
        else
            out.problem = QStringLiteral("cannot be read whole");
    }
    ::close(fd);
    return out;
}

} // namespace

void SecretStore::setAsideDamagedKey(const QString &problem)
{
    // Kept for support to look at, under a name nothing reads.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(clock().now().time_since_epoch());
    const QString stamp = QDateTime::fromMSecsSinceEpoch(now.count(), Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = keyPath() + QStringLiteral(".damaged-") + stamp;
    // rename would silently replace an existing file, so a second damaged key within the same
    // second gets "-2" appended, the next one "-3".
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = keyPath() + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    QString outcome;
    if (::rename(QFile::encodeName(keyPath()).constData(), QFile::encodeName(aside).constData()) == 0) {
        atomicFile::syncFolderOf(keyPath());
        outcome = QStringLiteral("set aside as %1").arg(aside);
    } else {
        outcome = QStringLiteral("could not be set aside (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    report(QStringLiteral("key file %1 %2; %3 and a new key made: the values sealed under the old key count as absent")
               .arg(keyPath(), problem, outcome));
}

void SecretStore::ensureKey()
{
    // Set only at the very end or from a valid key file, so a full-sized m_key means that the work
    // is done.
    if (m_key.size() == crypto_secretbox_KEYBYTES)
        return;
    // sodium_init gives 1 when it has already run, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("SecretStore: libsodium could not be initialised"));
    QDir().mkpath(m_folder);
    // A write cut short leaves at most its temporary file, which holds a
    // key nobody uses.
    atomicFile::removeLeftovers(keyPath());
    KeyFile found = readKeyFile(keyPath());
    if (found.key) {
        m_key = std::move(*found.key);
        return;
    }
    // A damaged key never opens a value again: the display goes on with a
    // new one, as on its first start, rather than stop here.
    if (found.problem)
        setAsideDamagedKey(*found.problem);
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    QString error;
    if (!atomicFile::write(keyPath(), key, &error))
        report(QStringLiteral("cannot write key file %1 (%2); the values sealed in this run will not open after a restart")
                   .arg(keyPath(), error));
    // Kept even when the file could not be written. Later calls then return at the top, so the
    // write is not tried again in this run.
    m_key = std::move(key);
}

QByteArray SecretStore::seal(const QByteArray &plain)
{
    ensureKey();
    // Layout: nonce (24 bytes), authentication tag (16), then the ciphertext, as long as the plain
    // text. A 5-byte value gives 45 bytes.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // Drawn anew for each value, because secretbox loses its secrecy when a nonce repeats under
    // one key. It need not be secret and is stored in front for open.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          size_t(plain.size()), nonce, reinterpret_cast<const unsigned char *>(m_key.constData()));
    return out;
}

std::optional<QByteArray> SecretStore::open(const QByteArray &sealed)
{
    ensureKey();
    const qsizetype header = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Less than 40 bytes cannot hold nonce and tag, and the sizes below would go negative. Exactly
    // 40 is a sealed empty value.
    if (sealed.size() < header)
        return std::nullopt;
    QByteArray plain(sealed.size() - header, '\0');
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The tag is checked first, so altered bytes or another key give a failure instead of garbage.
    // For 45 sealed bytes the call gets the 21 after the nonce and yields 5.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(m_key.constData())) != 0)
        return std::nullopt;
    return plain;
}

#endif

} // namespace gs
