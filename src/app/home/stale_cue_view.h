#pragma once

#include "home/design_snapshot.h"
#include "home/home_choice.h"
#include "home/order_view.h"

#include <QColor>
#include <QString>

namespace gs {

// The quiet cue on the order panel while what the guest sees may be out of
// date: "Обновляем данные…" and a small activity mark, in the row under the
// title bar, opposite the count of the lines above. Its text, style and
// colours stand whether it is shown or not, so that it fades out as it was.
struct StaleCueView {
    // It tells the guest that the figures beside it may be behind: of all
    // the panel's texts it is the last that may be hard to read.
    static constexpr double kContrast = 7.0;

    bool shown = false;
    QString text;
    StyledText style;
    // Behind the text and the mark where no colour of the text's hue reads
    // at kContrast on the column itself (a mid-tone brand colour): the
    // column's own hue, moved just far enough. Transparent otherwise.
    QColor backdrop;
    // Around the text inside the backdrop; 0 without one.
    double paddingX = 0;
    double paddingY = 0;
    // The activity mark: three dots of this diameter, this far apart,
    // round or square like the preset's preloader.
    double dot = 0;
    double dotGap = 0;
    bool dotRound = true;

    // Shown while stale over an order or a client, never over the idle view
    // nor the payment layer: the thank-you once paid is final, and the
    // prompt shows a waiting mark of its own over a scrim the cue could not
    // read through.
    static StaleCueView build(const DesignSnapshot &design, const HomeChoice &choice, bool paid, bool stale);
    bool operator==(const StaleCueView &) const = default;
};

} // namespace gs
