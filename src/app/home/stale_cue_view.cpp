#include "stale_cue_view.h"

#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/translate/app_translates.h"

#include <cmath>

namespace gs {

StaleCueView StaleCueView::build(const DesignSnapshot &design, const HomeChoice &choice, bool paid, bool stale)
{
    StaleCueView view;
    view.shown = stale && choice.mode == HomeChoice::Mode::order && !choice.paying && !paid;
    view.text = toString(AppTranslates::orderStaleCue);
    // The voice of the other quiet cue in this row, the count of the lines
    // above, made as strong as this one must read.
    const QColor column = HomeLook::decide(design).background;
    const QColor quiet = design.color(design.byPreset("dark_1", "dark_1", "basic_3"));
    const QColor text = readableVariant(quiet, column, kContrast);
    view.style = StyledText{design.scaledStyle("small"), text};
    if (contrastRatio(text, column) < kContrast) {
        view.backdrop = readableVariant(column, text, kContrast);
        view.paddingX = design.measure.w(8);
        view.paddingY = design.measure.h(2);
    } else {
        view.backdrop = QColor(Qt::transparent);
    }
    view.dot = std::max(2.0, std::round(design.measure.f(4)));
    view.dotGap = std::max(1.0, std::round(design.measure.w(3)));
    view.dotRound = design.preset != DesignSnapshot::Preset::modern;
    return view;
}

} // namespace gs
