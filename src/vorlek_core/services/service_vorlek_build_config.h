#pragma once

#include "vorlek_core/models/build_config.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace gs {

// Obtains the brand's build configuration at start-up (shipped file, else the
// configuration back end, else a built-in test configuration) and holds the
// current one.
class ServiceVorlekBuildConfig {
public:
    // Deployment values: the back end's configuration document and the
    // "Authorization" value it expects.
    struct BackEnd {
        QString url;
        QString secret;
    };
    using BuildConfigListener = std::function<void(const BuildConfig &)>;

    explicit ServiceVorlekBuildConfig(BackEnd defaults = {});

    // Never fails: every failure ends in a fallback.
    QCoro::Task<void> init();
    QCoro::Task<bool> initFromFile();
    QCoro::Task<void> initDev();
    QCoro::Task<BuildConfig> fetchFromBackEnd(QString secret, QString url);
    QCoro::Task<void> setupFonts(QString secret, QString url);

    // Throws ProgrammingError before the first setBuildConfig.
    const BuildConfig &getBuildConfig() const;
    bool hasBuildConfig() const { return m_buildConfig.has_value(); }
    // Stores `config`, then tells the design service; its failure propagates.
    void setBuildConfig(BuildConfig config);
    // The design service's onBuildConfigUpdate.
    void setOnBuildConfigUpdate(BuildConfigListener listener) { m_onBuildConfigUpdate = std::move(listener); }

    const QString &debugUrl() const { return m_debugUrl; }
    void setDebugUrl(QString url) { m_debugUrl = std::move(url); }
    // Sent, never logged.
    const QString &debugSecret() const { return m_debugSecret; }
    void setDebugSecret(QString secret) { m_debugSecret = std::move(secret); }
    bool useDebugUrl() const { return m_useDebugUrl; }
    void setUseDebugUrl(bool use) { m_useDebugUrl = use; }
    // "https://" + the host of debugUrl while a back-end configuration is in
    // use: design placeholder images then come from there, not from the package.
    std::optional<QString> placeholderImageBase() const;
    // Back to the deployment's back end (the debug screen's "reset").
    void restoreDebugDefaults();
    // The built-in test configuration.
    const BuildConfig &debugConfig();

private:
    QCoro::Task<void> initFromBackEnd();
    QCoro::Task<Json> fetchDocument(QString secret, QString url);

    BackEnd m_defaults;
    QString m_debugUrl;
    QString m_debugSecret;
    bool m_useDebugUrl = false;
    std::optional<BuildConfig> m_debugConfig;
    std::optional<BuildConfig> m_buildConfig;
    BuildConfigListener m_onBuildConfigUpdate;
};

// Which localization of the configuration is in force: always an empty one.
class ServiceVorlekBaseUrl {
public:
    Localization getLocalization() const { return Localization(); }
};

} // namespace gs
