#pragma once

#include "figma/figma_events.h"
#include "vorlek_core/models/design_events.h"

#include <QString>

namespace gs {

// Plain event classes of the event bus; matched by their exact class.
struct EventAppContextChanged {};
struct EventDishImageLoaded {
    QString url;
};

} // namespace gs
