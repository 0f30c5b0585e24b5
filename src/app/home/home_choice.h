#pragma once

#include "models/app_context.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace gs {

// The restaurant on the left panel, where neither an identity card nor the
// promo bar fills it: its logo and greeting text (each when it has one, the
// logo unless its picture failed), else its greeting pictures.
struct GreetingChoice {
    bool logo = false;
    bool text = false;
    bool pictures = false;
    bool shown() const { return logo || text || pictures; }
    bool operator==(const GreetingChoice &) const = default;
};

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
    GreetingChoice greeting;

    // `images` are the greeting images that loaded, `promotions` the
    // promotions whose image loaded; the recommendations are the order's own.
    // `failedImages`: every picture address that failed, the logo's among them.
    static HomeChoice choose(const AppContext *context, const QStringList &images, const std::vector<Promotion> &promotions,
                             const QStringList &failedImages = {});
    bool operator==(const HomeChoice &) const = default;
};

// The anonymous card has something to say: a context whose loyalty block
// has a greeting or a loyalty text.
bool anonymCardShown(const AppContext *context);

// Flex factors of the two panels: 540 : 484 on a wide screen, else equal.
struct PanelFlex {
    int left = 384;
    int right = 384;
    static PanelFlex of(bool isWideScreen);
};

// "ScreenParams isWideScreen[true] width[1024.0] height[768.0]".
QString screenParamsText(bool isWideScreen, const QSizeF &viewSize);

} // namespace gs
