#pragma once

#include "home/home_choice.h"
#include "home/order_view.h"
#include "models/app_context.h"

#include <QString>
#include <QStringList>

namespace gs {

// The restaurant on the left panel of the order display where nothing else
// fills it: the logo above the greeting text, centred together, or else a
// greeting picture of the idle screen, the whole picture in the panel.
struct GreetingPanelView {
    bool shown = false;
    // Through the image cache; empty without a logo.
    QString logoUrl;
    // The box the logo is fitted into, never enlarged past it.
    double logoWidth = 0;
    double logoHeight = 0;
    // Upper-cased by the design; empty without a text.
    QString text;
    int textMaxLines = 4;
    StyledText textStyle;
    // Between the logo and the text.
    double gap = 0;
    // The first greeting picture that loaded; empty unless no logo nor text greets.
    QString picture;
    bool operator==(const GreetingPanelView &) const = default;

    // `images` are the greeting pictures that loaded; `fill` is the left panel's.
    static GreetingPanelView build(const DesignSnapshot &design, const AppContext *context, const GreetingChoice &choice,
                                   const QStringList &images, const QColor &fill);
};

} // namespace gs
