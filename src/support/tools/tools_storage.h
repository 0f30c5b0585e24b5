#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace gs {

class SecretStore;

// Key-value preferences with a log line for every access. The keys that
// carry credentials are kept in the protected store and never logged.
class ToolsStorage {
public:
    // `folder` overrides the per-user config folder (tests); `report` hears
    // of a damaged key file of the protected store, which is replaced.
    explicit ToolsStorage(std::optional<QString> folder = {}, std::function<void(const std::exception_ptr &)> report = {});
    ~ToolsStorage();

    QCoro::Task<void> init();
    bool isInitialised() const { return m_settings != nullptr; }

    std::optional<QString> getStringNullable(const QString &key);
    QString getString(const QString &key);
    bool getBool(const QString &key, bool withLogs = true);
    void putString(const QString &key, const QString &value);
    void putBool(const QString &key, bool value);
    void remove(const QString &key);

    static bool isSecretKey(const QString &key);
    QString folder() const { return m_folder; }

    static constexpr auto kTag = "ToolsStorage";

private:
    void ensureInit(const char *operation) const;
    std::optional<QString> readRaw(const QString &key);

    QString m_folder;
    std::function<void(const std::exception_ptr &)> m_report;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<SecretStore> m_secrets;
};

} // namespace gs
