#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace gs {

class ServiceVorlekBuildConfig;
class ServiceVorlekDebug;
class ServiceVorlekDesign;
class ToolsFlushbar;
class ToolsProgressIndicator;
class ToolsStorage;

// What the debug settings screen shows and does: the preset and theme
// overrides, the built-in design switch, loading a build configuration from
// a back end of the developer's choosing, slowed-down requests, file logging
// and forgetting the pairing. The screen draws these values and calls these
// actions; every decision is made here.
class ScreenDebugModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString presetLine READ presetLine NOTIFY changed)
    Q_PROPERTY(QString themeLine READ themeLine NOTIFY changed)
    // [{text, selected}]: the chip of the override in force is selected
    // ("Default" when there is none).
    Q_PROPERTY(QVariantList presetChips READ presetChips NOTIFY changed)
    Q_PROPERTY(QVariantList themeChips READ themeChips NOTIFY changed)
    Q_PROPERTY(bool useDefaultConfig READ useDefaultConfig NOTIFY changed)
    // The Url and Secret fields and the load button show only while the
    // built-in design switch is off.
    Q_PROPERTY(bool showsConfigLoad READ showsConfigLoad NOTIFY changed)
    Q_PROPERTY(bool canUseBuiltInConfig READ canUseBuiltInConfig NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString secret READ secret WRITE setSecret NOTIFY fieldsChanged)
    Q_PROPERTY(bool slowRequests READ slowRequests NOTIFY changed)
    Q_PROPERTY(QString slowRequestsUrl READ slowRequestsUrl WRITE setSlowRequestsUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString slowRequestsMs READ slowRequestsMs WRITE setSlowRequestsMs NOTIFY fieldsChanged)
    Q_PROPERTY(bool savedLogsInFile READ savedLogsInFile NOTIFY changed)

public:
    static constexpr auto kDefaultChip = "Default";
    static constexpr auto kConfigUpdated = "Конфиг обновлен";
    static constexpr auto kConfigFailed = "Не удалось обновить build config. Ошибка в логах";

    // What the screen needs from the rest of the display, asked when used.
    struct Links {
        // The developer switches: the built-in design, slowed-down requests,
        // file logging.
        std::function<ServiceVorlekDebug &()> debug{};
        // The preset and theme overrides, and the design they make.
        std::function<ServiceVorlekDesign &()> design{};
        std::function<ServiceVorlekBuildConfig &()> buildConfig{};
        // Where the developer's back end is kept across starts.
        std::function<ToolsStorage &()> storage{};
        std::function<ToolsProgressIndicator &()> progress{};
        std::function<ToolsFlushbar &()> flushbar{};
        // Tells the screens the design changed.
        std::function<void()> announceDesign{};
        // Forgets the token and the pairing.
        std::function<void()> forgetPairing{};
        // A packaged file by its package path; none where the display has
        // no package to read.
        std::function<std::optional<QByteArray>(const QString &)> loadAsset{};
    };

    explicit ScreenDebugModel(Links links, QObject *parent = nullptr);

    // Fills the fields from the stored values (the screen's opening).
    Q_INVOKABLE void open();

    QString presetLine() const;
    QString themeLine() const;
    QVariantList presetChips() const;
    QVariantList themeChips() const;
    bool useDefaultConfig() const;
    bool showsConfigLoad() const { return !useDefaultConfig(); }
    bool canUseBuiltInConfig() const;
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString secret() const { return m_secret; }
    void setSecret(const QString &secret);
    bool slowRequests() const;
    QString slowRequestsUrl() const { return m_slowUrl; }
    void setSlowRequestsUrl(const QString &text);
    QString slowRequestsMs() const { return m_slowMs; }
    void setSlowRequestsMs(const QString &text);
    bool savedLogsInFile() const;

    Q_INVOKABLE void choosePreset(const QString &chip);
    Q_INVOKABLE void chooseTheme(const QString &chip);
    Q_INVOKABLE void setUseDefaultConfig(bool value);
    Q_INVOKABLE void setSlowRequests(bool value);
    Q_INVOKABLE void switchSavedLogsInFile();
    // Forgets the token and the pairing.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void loadConfig();
    Q_INVOKABLE void useBuiltInConfig();

    // True when the fetched configuration is in use; false (the stored keys
    // and the configuration in use unchanged) when it could not be fetched
    // or applied.
    QCoro::Task<bool> loadConfigTask();
    QCoro::Task<void> useBuiltInConfigTask();

    // How the application closes after going back to the built-in
    // configuration; tests replace it.
    static std::function<void()> &quitApplication();

Q_SIGNALS:
    void changed();
    void fieldsChanged();

protected:
    // A model its view declares is made before its links are known; they
    // come before any binding reads it.
    void setLinks(Links links) { m_links = std::move(links); }

private:
    Links m_links;
    QString m_url;
    QString m_secret;
    QString m_slowUrl;
    QString m_slowMs;
};

} // namespace gs
