#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace gs {

class ToolsStorage;

inline constexpr auto kKeyDebugEnabled = "ServiceVorlekDebug.keyDebugEnabled";
inline constexpr auto kKeyCachedLogsInFile = "ServiceDebug.keyCachedLogsInFile";
inline constexpr auto kKeySlowRequests = "ServiceDebug.keySlowRequests";
inline constexpr auto kKeySlowRequestsUrl = "ServiceDebug.keySlowRequestsUrl";
inline constexpr auto kKeySlowRequestsMs = "ServiceDebug.keySlowRequestsMs";
inline constexpr auto kKeyDebugUrl = "ServiceVorlekAdapter.keyDebugUrl";
inline constexpr auto kKeyDebugSecret = "ServiceVorlekAdapter.keyDebugSecret";

// The developer settings: whether the tools (the bug icon over the screens)
// are on, the built-in-design switch, file logging and slowed-down requests.
// All but the force-off flag live in the preferences.
//
// The tools answer off until start-up has run through (`clearForceOff`),
// then the stored switch; the home screen turns the switch off when it is
// first shown, so a display starts without the icon. Views follow
// `debugEnabledChanged`.
class ServiceVorlekDebug : public QObject {
    Q_OBJECT

public:
    // `storage` holds the settings, asked at each read and write; without a
    // loaded one every switch reads as off and nothing is kept.
    explicit ServiceVorlekDebug(std::function<ToolsStorage *()> storage = {}) : m_storage(std::move(storage)) {}

    bool isDebugEnabled() const;
    void setDebugEnabled(bool value);
    void clearForceOff();

    // Read by the design service when it merges the configuration.
    bool isUseDefaultConfig() const;
    void setUseDefaultConfig(bool value);

    bool isSavedLogsInFile() const;
    // Stores the opposite value and switches the log file to it.
    QCoro::Task<void> switchSavedLogsInFile();

    // Each setter stores its value, then hands the request log's slow-request
    // hook what the three values say together (`updateSlowRequests`). The
    // hook is never set from the stored values at start: after a restart
    // requests run at full speed until a developer touches one of them.
    bool isSlowRequests() const;
    void setSlowRequests(bool value);
    QString getSlowRequestsUrl() const;
    void setSlowRequestsUrl(const QString &text);
    QString getSlowRequestsMs() const;
    void setSlowRequestsMs(const QString &text);
    void updateSlowRequests();

Q_SIGNALS:
    void debugEnabledChanged();

private:
    ToolsStorage *storage() const;
    bool storedBool(const char *key) const;
    QString storedText(const char *key) const;
    void store(const char *key, bool value);
    void store(const char *key, const QString &value);

    std::function<ToolsStorage *()> m_storage;
    bool m_forceOff = true;
};

} // namespace gs
