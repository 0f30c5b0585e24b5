#pragma once

#include <QColor>
#include <QList>

namespace gs {

// Text must stand out from what it is drawn on at least this much.
inline constexpr double kMinTextContrast = 4.5;
// A line or frame that tells a shape apart from what is around it.
inline constexpr double kNonTextContrast = 3.0;

// WCAG relative luminance of the colour's RGB (alpha ignored).
double relativeLuminance(const QColor &color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor &a, const QColor &b);
// The candidate that stands out most from `background`.
QColor mostReadable(const QColor &background, const QList<QColor> &candidates);
// `color` itself when it reads on `background`; otherwise the same hue moved
// towards white (on a dark background) or black (on a light one) just far
// enough to reach `minRatio`.
QColor readableVariant(const QColor &color, const QColor &background, double minRatio = kMinTextContrast);
// The lightest veil (black or white, whichever `text` stands out from more,
// with the least alpha) that, laid over any picture, lets `text` read at
// `minRatio`: checked against the picture's worst pixel, the one the veil
// darkens or lightens least (white under a black veil).
QColor scrimFor(const QColor &text, double minRatio = kMinTextContrast);
// `veil` (black or white) with the least alpha that, laid over any picture,
// lets `text` read at `minRatio`; fully opaque where no alpha does.
QColor veilFor(const QColor &text, const QColor &veil, double minRatio = kMinTextContrast);
// `under` seen through `over` (its alpha), as the scene graph blends them.
QColor blended(const QColor &under, const QColor &over);
// A light colour wants dark icons beside it: (luminance + 0.05)^2 > 0.0525.
bool isLightColor(const QColor &color);

} // namespace gs
