#pragma once

#include "vorlek_core/models/build_config.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <exception>
#include <functional>
#include <optional>

namespace gs {

// Checks at start-up which packaged image assets exist, so that views can
// fall back when one is missing, and starts the brand's font registration.
class ServiceAssets {
public:
    // Build configuration in force when init runs (the build-config service's).
    using BuildConfigSource = std::function<BuildConfig()>;

    // A key table that cannot be read goes to `reportError` (where one is
    // given) besides the log; start-up goes on without it.
    explicit ServiceAssets(BuildConfigSource buildConfigSource, std::function<void(const std::exception_ptr &)> reportError = {});

    QCoro::Task<void> init();
    // A package path or a key of "assets/build_assets.json": true when it loaded.
    bool isAssetExists(const QString &pathOrKey) const;

    const std::optional<BuildConfig> &buildConfig() const { return m_buildConfig; }

private:
    std::optional<QByteArray> loadAsset(const QString &path);

    BuildConfigSource m_buildConfigSource;
    std::function<void(const std::exception_ptr &)> m_reportError;
    std::optional<BuildConfig> m_buildConfig;
    QHash<QString, bool> m_exists;
    QMap<QString, QString> m_keys;
    bool m_initialised = false;
};

// The active preset's promotional image ("basic" when none or another is active).
QString designedAsset(const std::optional<QString> &activePreset);

} // namespace gs
