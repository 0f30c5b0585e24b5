#pragma once

#include "models/app_context.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace gs {

// What the home screen shows for one context: the idle view alone, or the
// two-panel order display with its optional parts.
struct HomeChoice {
    enum class Mode { idle, order };

    Mode mode = Mode::order;
    // Left panel: the client's card, else the anonymous one.
    bool client = false;
    bool promoBar = false;
    // The payment layer over both panels.
    bool paying = false;

    // `images` are the greeting images that loaded, `promotions` the
    // promotions whose image loaded; the recommendations are the order's own.
    static HomeChoice choose(const AppContext *context, const QStringList &images, const std::vector<Promotion> &promotions);
    bool operator==(const HomeChoice &) const = default;
};

// Flex factors of the two panels: 540 : 484 on a wide screen, else equal.
struct PanelFlex {
    int left = 384;
    int right = 384;
    static PanelFlex of(bool isWideScreen);
};

// "ScreenParams isWideScreen[true] width[1024.0] height[768.0]".
QString screenParamsText(bool isWideScreen, const QSizeF &viewSize);

} // namespace gs
