#pragma once

#include "vorlek_core/models/text_style.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <utility>

namespace gs {

// The design's text styles are in canvas units; these are the same styles
// on the display in hand.

// The style with its size scaled for the display (28 when the style has none).
TextStyle scaledTextStyle(TextStyle style);

// The style of the active preset, scaled for the display.
template<class Basic, class Classic, class Modern>
TextStyle textSwitch(Basic &&basic, Classic &&classic, Modern &&modern)
{
    return scaledTextStyle(configSwitch(std::forward<Basic>(basic), std::forward<Classic>(classic), std::forward<Modern>(modern)));
}

} // namespace gs
