#pragma once

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>

class QImage;
class QQuickItem;
class QQuickWindow;

namespace gs {

// One design fault the audit found in a drawn state.
struct AuditFinding {
    // contrast, cut-with-room, overlap, blank, orphan, raw-text.
    QString kind;
    // The item's objectName, else its QML type.
    QString item;
    // The objectNames from the window down to the item, "/"-joined.
    QString path;
    QString text;
    // In window pixels.
    QRect rect;
    // What was measured: the ratio and colours, the room, what covers it.
    QString detail;

    QJsonObject toJson() const;
};

// What the guest sees in a settled window, read from its item tree and its
// picture (the window grabbed as it is):
// - contrast: every text shown in front (not under a full-window scrim or
//   page) against the median of the pixels behind it, at least 4.5:1; the
//   key texts at least 7:1, or 4.5:1 from 24 px up;
// - cut-with-room: a text elided or shrunk to fit while its box, or the free
//   space under it in its parent, holds another line or the whole text;
// - overlap: a text covered by another text, or by a bar, badge, picture or
//   dialog drawn after it that is not a full-window scrim;
// - blank: the left panel ("leftPanel") more than 40 % one colour while an
//   order line or a client card is shown;
// - orphan: the order list ("orderLines") starting with a modifier, the
//   modifiers' header or a split line's half without its dish;
// - raw-text (where `guestFacing`): an exception's text form, "DEBUG" or a
//   translation key's name shown as a text.
// The key texts are named in one list in scene_audit.cpp (kKeyTexts), by
// objectName.
QList<AuditFinding> auditScene(QQuickWindow &window, const QImage &picture, bool guestFacing);

// Whether `item` is one of the texts a guest reads first.
bool isKeyText(const QQuickItem *item);

} // namespace gs
