/*
 * Measures how far two colours stand apart and searches for the smallest change that makes text
 * readable. readableVariant and veilFor both halve the range 0 to 1 against contrastRatio, then
 * correct for eight-bit rounding; scrimFor only picks black or white and leaves the search to
 * veilFor.
 */
#include "color_contrast.h"

#include <algorithm>
#include <cmath>

namespace gs {

namespace {

double linear(double channel)
{
    // Undoes the sRGB gamma of a channel in 0 to 1; near black the curve is a straight line. 0.5
    // becomes about 0.214.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mixed(const QColor &from, const QColor &to, double t)
{
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), from.alphaF());
}

} // namespace

double relativeLuminance(const QColor &color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mostReadable(const QColor &background, const QList<QColor> &candidates)
{
    // An empty list gives an invalid QColor. The comparison is strict, so on a tie the earlier
    // candidate wins.
    QColor best = candidates.value(0);
    for (const QColor &c : candidates)
        if (contrastRatio(c, background) > contrastRatio(best, background))
            best = c;
    return best;
}

QColor readableVariant(const QColor &color, const QColor &background, double minRatio)
{
    if (contrastRatio(color, background) >= minRatio)
        return color;
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const QColor target = contrastRatio(white, background) >= contrastRatio(black, background) ? white : black;
    // Contrast grows steadily along the way, so the smallest step that reads is found by halving.
    double low = 0.0;
    // Stays 1 until a step passes, so a ratio out of reach ends at pure white or black. The better
    // of the two gives at least about 4.58, which covers the default of 4.5.
    double high = 1.0;
    for (int i = 0; i < 16; ++i) {
        const double mid = (low + high) / 2;
        if (contrastRatio(mixed(color, target, mid), background) >= minRatio)
            high = mid;
        else
            low = mid;
    }
    // Eight bits a channel may round just below the ratio; step on until it holds.
    QColor result = mixed(color, target, high).toRgb();
    while (contrastRatio(result, background) < minRatio && high < 1.0) {
        high = std::min(1.0, high + 1.0 / 256);
        result = mixed(color, target, high).toRgb();
    }
    return result;
}

QColor blended(const QColor &under, const QColor &over)
{
    QColor result = mixed(under, over, over.alphaF());
    // mixed keeps the alpha of under, but the blend must be opaque: black at alpha 0.4 over white
    // becomes a solid grey of 0.6.
    result.setAlphaF(1);
    return result;
}

QColor scrimFor(const QColor &text, double minRatio)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const bool darkVeil = contrastRatio(text, black) >= contrastRatio(text, white);
    return veilFor(text, darkVeil ? black : white, minRatio);
}

QColor veilFor(const QColor &text, const QColor &veilColor, double minRatio)
{
    QColor veil = veilColor;
    // The picture's pixel the veil helps least: white under a dark veil.
    const QColor worst = relativeLuminance(veilColor) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    const auto reads = [&](double alpha) {
        // Each probe leaves its alpha in veil, so the chosen one is set again before the return.
        veil.setAlphaF(float(alpha));
        return contrastRatio(text, blended(worst, veil)) >= minRatio;
    };
    double low = 0.0;
    double high = 1.0;
    if (reads(0.0))
        high = 0.0;
    for (int i = 0; i < 16 && high > 0.0; ++i) {
        const double mid = (low + high) / 2;
        if (reads(mid))
            high = mid;
        else
            low = mid;
    }
    // Eight bits of alpha may round just below the ratio; step on until it holds.
    while (!reads(high) && high < 1.0)
        high = std::min(1.0, high + 1.0 / 256);
    veil.setAlphaF(float(high));
    return veil;
}

bool isLightColor(const QColor &color)
{
    // With the 0.05 included, contrast is l / 0.05 against black and 1.05 / l against white. They
    // are equal at l * l = 0.0525, a luminance near 0.179; above it black stands out more.
    const double l = relativeLuminance(color) + 0.05;
    return l * l > 0.0525;
}

} // namespace gs
