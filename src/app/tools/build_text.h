#pragma once

#include <QColor>
#include <QString>

namespace gs {

// The body of a pop-up notification: its text on a bar of this colour.
struct BuildText {
    QString text;
    QColor color;
};

} // namespace gs
