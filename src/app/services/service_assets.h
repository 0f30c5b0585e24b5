#pragma once

#include "tools/tools_event_bus.h"
#include "vorlek_core/models/build_config.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <optional>

namespace gs {

// Checks at start-up which packaged image assets exist, so that views can
// fall back when one is missing, and starts the brand's font registration.
class ServiceAssets {
public:
    // Build configuration in force when init runs (the build-config service's).
    using BuildConfigSource = std::function<BuildConfig()>;

    explicit ServiceAssets(BuildConfigSource buildConfigSource);

    QCoro::Task<void> init();
    // A package path or a key of "assets/build_assets.json": true when it loaded.
    bool isAssetExists(const QString &pathOrKey) const;
    void onDispose();

    const std::optional<BuildConfig> &buildConfig() const { return m_buildConfig; }

private:
    std::optional<QByteArray> loadAsset(const QString &path);

    BuildConfigSource m_buildConfigSource;
    std::optional<BuildConfig> m_buildConfig;
    QHash<QString, bool> m_exists;
    QMap<QString, QString> m_keys;
    bool m_initialised = false;
    std::shared_ptr<EventBusSubscriberBase> m_designSubscription;
};

// The active preset's promotional image ("basic" when none or another is active).
QString designedAsset(const std::optional<QString> &activePreset);

} // namespace gs
