#pragma once

#include "vorlek_core/models/build_config.h"
#include "vorlek_core/models/localization.h"

#include <functional>

namespace gs {

// Where the design service and the text lookup find the brand's current
// build configuration and the localization in force. The build-config
// service answers both; the links are set where the services are registered.
struct BuildConfigSource {
    // The current configuration, or nullptr before the first one is set.
    std::function<const BuildConfig *()> current;
    std::function<Localization()> localization;
};

} // namespace gs
