/*
 * Keeps named texts in an INI file in encrypted form. write() seals the UTF-8 bytes and stores
 * them as base64; read() reverses this and gives nothing for an entry that is absent or cannot be
 * opened. On Windows the system's data protection API does the sealing; elsewhere libsodium does,
 * with a random key that ensureKey() loads from a file beside the store or creates on first use.
 * Losing that key file makes the stored values unreadable.
 */
#include "secret_store.h"

#include "../app_error.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <dpapi.h>
#else
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gs {

SecretStore::SecretStore(QString folder) : m_folder(std::move(folder)) {}

QString SecretStore::storePath() const
{
    return m_folder + QStringLiteral("/protected.ini");
}

QString SecretStore::keyPath() const
{
    return m_folder + QStringLiteral("/protected.key");
}

std::optional<QString> SecretStore::read(const QString &key)
{
    QSettings store(storePath(), QSettings::IniFormat);
    const QVariant v = store.value(key);
    if (!v.isValid())
        return std::nullopt;
    auto plain = open(QByteArray::fromBase64(v.toString().toLatin1()));
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

void SecretStore::write(const QString &key, const QString &value)
{
    QDir().mkpath(m_folder);
    // Sealed before the store is opened, so a failure here throws and leaves the old value in
    // place.
    const QByteArray sealed = seal(value.toUtf8());
    QSettings store(storePath(), QSettings::IniFormat);
    store.setValue(key, QString::fromLatin1(sealed.toBase64()));
    // Writes the file now, so that it exists when its mode is narrowed to the owner below.
    store.sync();
#if !defined(Q_OS_WIN)
    ::chmod(QFile::encodeName(storePath()).constData(), 0600);
#endif
}

void SecretStore::remove(const QString &key)
{
    QSettings store(storePath(), QSettings::IniFormat);
    store.remove(key);
    store.sync();
}

#if defined(Q_OS_WIN)

bool SecretStore::ensureKey()
{
    return true;
}

QByteArray SecretStore::seal(const QByteArray &plain)
{
    DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE *>(const_cast<char *>(plain.constData()))};
    DATA_BLOB out{};
    // The flag makes the call fail instead of showing a prompt. The output buffer is allocated by
    // Windows, so it is copied and then released with LocalFree.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw AppError(QStringLiteral("SecretStore: CryptProtectData failed"));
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

bool SecretStore::ensureKey()
{
    if (m_key.size() == crypto_secretbox_KEYBYTES)
        return true;
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("SecretStore: libsodium could not be initialised"));
    QDir().mkpath(m_folder);
    const QByteArray path = QFile::encodeName(keyPath());
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    int fd = ::open(path.constData(), O_RDONLY);
    if (fd >= 0) {
        const ssize_t n = ::read(fd, key.data(), size_t(key.size()));
        ::close(fd);
        // A short key file throws rather than being replaced, because a new key could not open the
        // values already stored.
        if (n != key.size())
            throw AppError(QStringLiteral("SecretStore: key file %1 is damaged").arg(keyPath()));
    } else {
        randombytes_buf(key.data(), size_t(key.size()));
        // O_EXCL makes creation fail if the file exists after all, for instance when it could not
        // be opened above, so an existing key is not overwritten.
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            throw AppError(QStringLiteral("SecretStore: cannot create key file %1").arg(keyPath()));
        const ssize_t n = ::write(fd, key.constData(), size_t(key.size()));
        ::close(fd);
        if (n != key.size())
            throw AppError(QStringLiteral("SecretStore: cannot write key file %1").arg(keyPath()));
    }
    // Set only once the whole key has been read or written, so a failed call is tried again next
    // time.
    m_key = key;
    return true;
}

QByteArray SecretStore::seal(const QByteArray &plain)
{
    ensureKey();
    // The layout is the nonce, then the authentication tag and ciphertext, as open() expects. With
    // 24 and 16 bytes of header, a 5-byte text gives 45 bytes.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          size_t(plain.size()), nonce, reinterpret_cast<const unsigned char *>(m_key.constData()));
    return out;
}

std::optional<QByteArray> SecretStore::open(const QByteArray &sealed)
{
    ensureKey();
    const qsizetype header = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter cannot hold the header, and would give `plain` a negative size.
    if (sealed.size() < header)
        return std::nullopt;
    QByteArray plain(sealed.size() - header, '\0');
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The tag is verified, so altered data or a different key gives nothing instead of wrong text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(m_key.constData())) != 0)
        return std::nullopt;
    return plain;
}

#endif

} // namespace gs
