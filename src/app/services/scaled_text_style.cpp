/*
 * Replaces a style's font size with its scaled value.
 */
#include "scaled_text_style.h"

#include "service_display_scale.h"

namespace gs {

TextStyle scaledTextStyle(TextStyle style)
{
    style.fontSize = scale::f(style.fontSize.value_or(28));
    return style;
}

} // namespace gs
