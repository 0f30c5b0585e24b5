#pragma once

#include "vorlek_core/models/text_style.h"

#include <QFont>

namespace gs {

// The bundled family that stands in for brand fonts that are not installed.
inline constexpr auto kFallbackFontFamily = "Inter";
// The bundled family with real narrow faces (width class 75), which stands
// in where a style asks for a narrow width the fallback family lacks.
inline constexpr auto kNarrowFallbackFontFamily = "PT Sans Narrow";
inline constexpr int kNarrowFallbackWidth = 75;

// A text style as the views draw it. "wght" becomes the font's weight and
// "wdth" its stretch, but only as far as the family that will draw the text
// has faces for them: the nearest weight it has, and a width only when it
// has a face of that width class (else the normal width). Qt would otherwise
// squeeze or embolden glyphs itself, which no brand font looks like. Where
// the family drawn is the bundled fallback and the style's width is nearer
// the bundled narrow family's than the normal one, the narrow family draws
// it, at its own width and nearest weight. The
// style's size is taken as a pixel size, so pass a scaled style (textSwitch).
QFont fontOf(const TextStyle &style);
// The style with its "wght" axis set to `weight` (the views name weights of
// their own for some texts); family, fallbacks and width stay.
TextStyle withWeight(TextStyle style, double weight);
// The first of `families` the font database can draw (itself or through a
// substitution); empty when none can.
QString resolvedFamily(const QStringList &families);

} // namespace gs
