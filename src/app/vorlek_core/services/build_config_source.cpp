/*
 * Looks up the current build config and localization through a source held in the registry. Both
 * lookups tolerate a source that is not registered or has no callback set.
 */
#include "build_config_source.h"

#include "registry.h"

namespace gs {

const BuildConfig *BuildConfigSource::currentBuildConfig()
{
    auto &r = registry();
    if (!r.isRegistered<BuildConfigSource>())
        return nullptr;
    // The result may be null, so callers have to check it.
    const auto &source = r.get<BuildConfigSource>();
    return source.current ? source.current() : nullptr;
}

Localization BuildConfigSource::currentLocalization()
{
    auto &r = registry();
    if (!r.isRegistered<BuildConfigSource>())
        return Localization();
    const auto &source = r.get<BuildConfigSource>();
    return source.localization ? source.localization() : Localization();
}

} // namespace gs
