/*
 * Measures the window, picks the design canvas whose shape is nearer to it and derives the width,
 * height and font factors that the scaling methods multiply by. init either replaces the whole
 * measurement and then tells the listeners, or returns early with the previous one untouched.
 * Listeners therefore run only once all the factors agree.
 */
#include "service_display_scale.h"

#include "logger/logger.h"
#include "utils/double_text.h"

#include <algorithm>
#include <cmath>

namespace gs {

namespace {

bool isUsable(double x)
{
    // Rejects NaN and infinity as well as zero and negative values.
    return std::isfinite(x) && x > 0;
}

} // namespace

void ServiceDisplayScale::init(const std::optional<DisplayContext> &context)
{
    if (!context) {
        logE(QStringLiteral("Error init context is Null or not mounted"));
        return;
    }
    const double ratio = context->devicePixelRatio;
    const double logicalW = context->logicalSize.width();
    const double logicalH = context->logicalSize.height();
    // A minimised or not yet laid out window would scale everything to nothing;
    // keep the last measurement until a real size arrives.
    if (!isUsable(ratio) || !isUsable(logicalW) || !isUsable(logicalH)) {
        logW(QStringLiteral("Display size is empty, scale kept w[%1] h[%2] ratio[%3]")
                 .arg(doubleText(logicalW), doubleText(logicalH), doubleText(ratio)));
        return;
    }
    const double displayW = logicalW * ratio;
    const double displayH = logicalH * ratio;
    logI(QStringLiteral("Display size h[%1] w[%2]").arg(doubleText(displayH), doubleText(displayW)));

    // |W/H - 4/3| <= |W/H - 1|, multiplied out by 3H so that ties are exact.
    const bool wide = std::abs(3 * displayW - 4 * displayH) <= 3 * std::abs(displayW - displayH);
    // A 1280 x 1024 display gives 256 <= 768 and takes the 1024 x 768 canvas; 1400 x 1200 gives
    // 600 <= 600, and such a tie goes the same way.
    const QSizeF canvas = wide ? canvases[0] : canvases[1];
    m_defaultSize = canvas * ratio;
    m_viewSize = context->logicalSize;
    logI(QStringLiteral("Default size Size(%1, %2)").arg(doubleText(m_defaultSize.width()), doubleText(m_defaultSize.height())));

    // The pixel ratio cancels out: logical size over canvas.
    m_widthFactor = logicalW / canvas.width();
    m_heightFactor = logicalH / canvas.height();
    // The smaller factor keeps text within both directions: 1920 x 1080 at ratio 1 gives 1.875 and
    // 1.40625, so fonts use 1.40625.
    m_fontFactor = std::min(m_heightFactor, m_widthFactor);
    logI(QStringLiteral("ScaleFactor in app w[%1] h[%2] fs[%3]")
             .arg(doubleText(m_widthFactor), doubleText(m_heightFactor), doubleText(m_fontFactor)));

    notifyListeners();
}

ServiceDisplayScale::ListenerId ServiceDisplayScale::addListener(Listener listener)
{
    const ListenerId id = m_nextId++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void ServiceDisplayScale::removeListener(ListenerId id)
{
    std::erase_if(m_listeners, [id](const Entry &e) { return e.id == id; });
}

void ServiceDisplayScale::notifyListeners()
{
    // Iterating over a copy lets a listener change m_listeners without invalidating the loop.
    const auto snapshot = m_listeners;
    for (const Entry &entry : snapshot) {
        const bool stillListening =
            std::any_of(m_listeners.begin(), m_listeners.end(), [&](const Entry &e) { return e.id == entry.id; });
        if (stillListening)
            entry.listener();
    }
}

} // namespace gs
