#pragma once

#include "figma/figma_overlay_model.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace gs {

// The mock-up frame, drawn at the item's size (the overlay gives it the
// frame's own aspect).
class FigmaFrame : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)

public:
    explicit FigmaFrame(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void paint(QPainter *painter) override;

    // A frame as a designer hands it over, for pictures and tests: a phone
    // screen of the mock-up's 390-px width in a 20-px bezel, a grid every
    // 10 px (stronger every 50 px), a header, cards and labels.
    static QByteArray samplePng();

Q_SIGNALS:
    void imageChanged();

private:
    QImage m_image;
};

} // namespace gs
