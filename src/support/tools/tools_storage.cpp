/*
 * Stores string and bool preferences in an INI file through QSettings, and routes a fixed set of
 * string keys to a SecretStore in the same folder. init() creates both back ends and has to run
 * first, because every read, write and remove starts with a check that throws otherwise. For
 * strings, isSecretKey() picks the back end and also decides whether the log line carries the
 * value or just the key.
 */
#include "tools_storage.h"

#include "../app_error.h"
#include "../logger/logger.h"
#include "atomic_file.h"
#include "secret_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace gs {

namespace {

const QString kTagText = QString::fromLatin1(ToolsStorage::kTag);

// A missing value reads as null in the log, while a stored empty text shows as empty brackets.
QString shown(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

} // namespace

// Settles the folder and opens nothing; the files wait for init().
ToolsStorage::ToolsStorage(std::optional<QString> folder, std::function<void(const std::exception_ptr &)> report)
    : m_folder(folder.value_or(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))), m_report(std::move(report))
{
}

// Defined here because the header only forward-declares QSettings and SecretStore, and unique_ptr
// needs the complete types to delete them.
ToolsStorage::~ToolsStorage() = default;

bool ToolsStorage::isSecretKey(const QString &key)
{
    return key == QLatin1String("ServiceAuth.keyStorageAuthData") || key == QLatin1String("ServiceTerminals.keyStorage")
        || key == QLatin1String("ServiceVorlekAdapter.keyDebugSecret");
}

// Nothing is awaited inside, so the body runs through without suspending.
QCoro::Task<void> ToolsStorage::init()
{
    // A repeated call keeps the stores that are already open.
    if (m_settings)
        co_return;
    QDir().mkpath(m_folder);
    m_settings = std::make_unique<QSettings>(m_folder + QStringLiteral("/preferences.ini"), QSettings::IniFormat);
    m_secrets = std::make_unique<SecretStore>(m_folder, m_report);
    co_return;
}

void ToolsStorage::ensureInit(const char *operation) const
{
    if (!m_settings)
        throw ProgrammingError(QStringLiteral("ToolsStorage.%1 called before ToolsStorage.init completed")
                                   .arg(QString::fromLatin1(operation)));
}

// Callers run ensureInit() first, since both store pointers are dereferenced here without a check.
std::optional<QString> ToolsStorage::readRaw(const QString &key)
{
    if (isSecretKey(key))
        return m_secrets->read(key);
    const QVariant v = m_settings->value(key);
    // QSettings answers an absent key with an invalid QVariant, which keeps "no entry" apart from
    // an empty text.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> ToolsStorage::getStringNullable(const QString &key)
{
    ensureInit("getStringNullable");
    const auto value = readRaw(key);
    if (isSecretKey(key))
        TaggedLogger::info(kTagText, QStringLiteral("getString[%1]").arg(key));
    else
        TaggedLogger::info(kTagText, QStringLiteral("getString[%1][%2]").arg(key, shown(value)));
    return value;
}

QString ToolsStorage::getString(const QString &key)
{
    ensureInit("getString");
    // Missing and empty both come back as an empty string here; getStringNullable() tells them
    // apart and writes the log line.
    return getStringNullable(key).value_or(QString());
}

bool ToolsStorage::getBool(const QString &key, bool withLogs)
{
    ensureInit("getBool");
    const QVariant v = m_settings->value(key);
    std::optional<bool> value;
    // A value reloaded from the INI file is text; toBool() turns "false", "0" and empty text into
    // false.
    if (v.isValid())
        value = v.toBool();
    if (withLogs) {
        TaggedLogger::info(kTagText, QStringLiteral("getString[%1][%2]")
                                         .arg(key, value ? (*value ? QStringLiteral("true") : QStringLiteral("false"))
                                                         : QStringLiteral("null")));
    }
    // An absent key gives false, though the log shows null for it.
    return value.value_or(false);
}

void ToolsStorage::putString(const QString &key, const QString &value)
{
    ensureInit("putString");
    if (isSecretKey(key)) {
        TaggedLogger::info(kTagText, QStringLiteral("putString[%1]").arg(key));
        m_secrets->write(key, value);
        // A value that was once in the plain file must not linger there.
        m_settings->remove(key);
        return;
    }
    TaggedLogger::info(kTagText, QStringLiteral("putString[%1][%2]").arg(key, value));
    m_settings->setValue(key, value);
    atomicFile::sync(*m_settings);
}

void ToolsStorage::putBool(const QString &key, bool value)
{
    ensureInit("putBool");
    TaggedLogger::info(kTagText,
                       QStringLiteral("putString[%1][%2]").arg(key, value ? QStringLiteral("true") : QStringLiteral("false")));
    m_settings->setValue(key, value);
    atomicFile::sync(*m_settings);
}

void ToolsStorage::remove(const QString &key)
{
    ensureInit("remove");
    if (isSecretKey(key))
        m_secrets->remove(key);
    // Runs for secret keys too, so a plain copy of one goes as well.
    m_settings->remove(key);
    atomicFile::sync(*m_settings);
    TaggedLogger::info(kTagText, QStringLiteral("remove[%1]").arg(key));
}

} // namespace gs
