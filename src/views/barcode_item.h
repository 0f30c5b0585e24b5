#pragma once

#include "tools/barcode_svg.h"

#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QtQml/qqmlregistration.h>

namespace gs {

// WidgetBarcode's drawing: the data drawn by zint in the
// symbology of the type, redrawn whenever either changes (a new QR code of
// another order or campaign replaces the old one at once), painted at the
// item's own size in device pixels: black modules on an opaque white square
// that holds the quiet zone, each module on a whole number of pixels when
// the size allows, so nothing is blurred by scaling.
class BarcodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BarcodeView)
    Q_PROPERTY(QString barcodeData READ barcodeData WRITE setBarcodeData NOTIFY barcodeDataChanged)
    Q_PROPERTY(QString barcodeType READ barcodeType WRITE setBarcodeType NOTIFY barcodeTypeChanged)
    // The drawing as an SVG document; empty when there is none.
    Q_PROPERTY(QString svg READ svg NOTIFY drawn)
    // What was drawn ("qr", "ean13"...), and whether the type fell back to QR.
    Q_PROPERTY(QString symbology READ symbology NOTIFY drawn)
    Q_PROPERTY(bool fellBack READ fellBack NOTIFY drawn)
    // How many drawings were made (one per change of data or type).
    Q_PROPERTY(int drawCount READ drawCount NOTIFY drawn)
    // Pixels a module takes on screen, 0 when it had to be scaled freely.
    Q_PROPERTY(int modulePixels READ modulePixels NOTIFY drawn)

public:
    explicit BarcodeItem(QQuickItem *parent = nullptr);

    QString barcodeData() const { return m_data; }
    void setBarcodeData(const QString &data);
    QString barcodeType() const { return m_type; }
    void setBarcodeType(const QString &type);

    QString svg() const;
    QString symbology() const;
    bool fellBack() const;
    int drawCount() const { return m_drawCount; }
    int modulePixels() const;

    void paint(QPainter *painter) override;

    // Where the drawing goes in a box of `box`, and the module size in
    // pixels (0: not on whole pixels).
    static QRectF placement(const BarcodeDrawing &drawing, const QSizeF &box, int *modulePixels = nullptr);

Q_SIGNALS:
    void barcodeDataChanged();
    void barcodeTypeChanged();
    void drawn();

protected:
    void componentComplete() override;

private:
    void scheduleDraw();
    void ensureDrawn() const;

    QString m_data;
    QString m_type = QStringLiteral("qr");
    mutable bool m_dirty = true;
    mutable bool m_drawPosted = false;
    mutable BarcodeDrawing m_drawing;
    mutable int m_drawCount = 0;
    mutable std::unique_ptr<QSvgRenderer> m_renderer;
};

} // namespace gs
