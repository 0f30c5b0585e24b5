#pragma once

#include <QString>

namespace gs {

// Plain event classes of the event bus; matched by their exact class.
struct EventAppContextChanged {};
struct EventDesignUpdate {};
struct EventDishImageLoaded {
    QString url;
};
struct EventFigmaUpdate {};

} // namespace gs
