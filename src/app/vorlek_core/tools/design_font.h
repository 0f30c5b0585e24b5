#pragma once

#include "vorlek_core/models/text_style.h"

#include <QColor>
#include <QFont>
#include <QVariantMap>
#include <optional>

namespace gs {

// The bundled family that stands in for brand fonts that are not installed.
inline constexpr auto kFallbackFontFamily = "Inter";

// A text style as the views draw it. The variable-font axes map to the
// font's weight ("wght", 1-1000) and stretch ("wdth", percent); the style's
// size is taken as a pixel size, so pass a scaled style (textSwitch).
QFont fontOf(const TextStyle &style);
// The same as plain values for QML: family, families, pixelSize,
// letterSpacing, lineHeight (a factor, 1 when the style has none), weight,
// stretch, and color when one is given.
QVariantMap textStyleMap(const TextStyle &style, const std::optional<QColor> &color = std::nullopt);

} // namespace gs
