#pragma once

#include "app_error.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace gs {

class SettingsError : public AppError {
public:
    using AppError::AppError;
};

// Values that differ per deployment: back-end addresses, credentials, DSNs,
// the default PIN. Read once at start from a JSON object of text values; any
// single value may be overridden by the environment variable
// GUEST_SCREEN_<KEY in upper snake case> (e.g. GUEST_SCREEN_TOKEN_SERVICE_URL).
// An absent value switches its feature off.
class DeploymentSettings {
public:
    struct Key {
        const char *name;
        bool secret;
        const char *defaultValue;
        const char *description;
    };
    static const QList<Key> &knownKeys();
    // The display's component key at the POS terminal when none is configured.
    static constexpr const char *kDefaultComponentKey = "virur-iziriv-idu";

    DeploymentSettings() = default;

    // Throws SettingsError naming the file (and the key) when the file is
    // missing, is not a JSON object, or holds a value that is not text or is
    // malformed (a settings PIN that is not four digits, a push period that
    // is not 1 to 86400 seconds). A file that is not JSON is named with the
    // position and, where known, the key being read; never with its text.
    static DeploymentSettings load(const QString &path);
    static DeploymentSettings fromJson(const QByteArray &json, const QString &origin);
    // `--settings FILE`, then GUEST_SCREEN_SETTINGS, then the per-user file.
    static QString locate(const std::optional<QString> &commandLine);

    // Throws SettingsError naming the variable and the key for a malformed value.
    void applyEnvironment();

    std::optional<QString> value(const QString &key) const;
    QString valueOr(const QString &key, const QString &fallback) const;
    void set(const QString &key, const QString &value) { m_values[key] = value; }
    static QString environmentName(const QString &key);

    QString origin() const { return m_origin; }
    QStringList unknownKeys() const { return m_unknown; }

private:
    QMap<QString, QString> m_values;
    QStringList m_unknown;
    QString m_origin;
};

} // namespace gs
