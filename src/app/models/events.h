#pragma once

#include "figma/figma_events.h"
#include "vorlek_core/models/design_events.h"

#include <QString>

namespace gs {

// Plain event classes of the event bus; matched by their exact class.
struct EventAppContextChanged {};
// Whether what the guest sees may be out of date changed
// (ServiceLiveFreshness::stale).
struct EventLiveFreshnessChanged {};
struct EventDishImageLoaded {
    QString url;
};

} // namespace gs
