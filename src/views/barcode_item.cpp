#include "barcode_item.h"

#include <QPainter>
#include <cmath>

namespace gs {

BarcodeItem::BarcodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Texture pixels land on screen pixels unblended even at a fractional
    // position: module edges stay sharp.
    setSmooth(false);
    setAntialiasing(false);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void BarcodeItem::setBarcodeData(const QString &data)
{
    if (data == m_data)
        return;
    m_data = data;
    Q_EMIT barcodeDataChanged();
    scheduleDraw();
}

void BarcodeItem::setBarcodeType(const QString &type)
{
    if (type == m_type)
        return;
    m_type = type;
    Q_EMIT barcodeTypeChanged();
    scheduleDraw();
}

void BarcodeItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    scheduleDraw();
}

// Data and type often change together (one new context): one drawing for
// both, made when the event loop comes back or when anything reads it.
void BarcodeItem::scheduleDraw()
{
    m_dirty = true;
    if (!isComponentComplete() || m_drawPosted)
        return;
    m_drawPosted = true;
    QMetaObject::invokeMethod(this, [this] {
        m_drawPosted = false;
        ensureDrawn();
    }, Qt::QueuedConnection);
}

void BarcodeItem::ensureDrawn() const
{
    if (!m_dirty || !isComponentComplete())
        return;
    m_dirty = false;
    m_drawing = m_data.isEmpty() ? BarcodeDrawing{} : drawBarcode(m_data, m_type);
    m_renderer.reset();
    if (!m_drawing.isEmpty())
        m_renderer = std::make_unique<QSvgRenderer>(m_drawing.svg.toUtf8());
    ++m_drawCount;
    auto *self = const_cast<BarcodeItem *>(this);
    self->update();
    Q_EMIT self->drawn();
}

QString BarcodeItem::svg() const
{
    ensureDrawn();
    return m_drawing.svg;
}

QString BarcodeItem::symbology() const
{
    ensureDrawn();
    return m_drawing.symbology;
}

bool BarcodeItem::fellBack() const
{
    ensureDrawn();
    return m_drawing.fellBack;
}

int BarcodeItem::modulePixels() const
{
    ensureDrawn();
    int pixels = 0;
    placement(m_drawing, QSizeF(width(), height()), &pixels);
    return pixels;
}

QRectF BarcodeItem::placement(const BarcodeDrawing &drawing, const QSizeF &box, int *modulePixels)
{
    if (modulePixels)
        *modulePixels = 0;
    if (drawing.isEmpty() || drawing.size.isEmpty() || box.isEmpty())
        return {};
    // Scaled to fit, centred.
    QSizeF fitted = drawing.size.scaled(box, Qt::KeepAspectRatio);
    // Then shrunk to whole pixels a module (at most one module's worth).
    const int modules = drawing.modulesAcross;
    if (modules > 0) {
        const int pixels = int(std::floor(fitted.width() / modules));
        if (pixels >= 1) {
            const double width = double(pixels) * modules;
            fitted = QSizeF(width, fitted.height() * width / fitted.width());
            if (modulePixels)
                *modulePixels = pixels;
        }
    }
    const double x = std::floor((box.width() - fitted.width()) / 2);
    const double y = std::floor((box.height() - fitted.height()) / 2);
    return QRectF(QPointF(x, y), fitted);
}

void BarcodeItem::paint(QPainter *painter)
{
    ensureDrawn();
    if (m_drawing.isEmpty() || !m_renderer || !m_renderer->isValid())
        return;
    const QSizeF box(width(), height());
    const QRectF target = placement(m_drawing, box);
    // Module edges lie on whole pixels, so smoothing only touches the digits.
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A square code (QR) gets the whole square in white: a wider quiet zone
    // on a dark card, never less than the drawing's own.
    if (std::abs(m_drawing.size.width() - m_drawing.size.height()) < 0.5) {
        const double side = std::min(box.width(), box.height());
        painter->fillRect(QRectF((box.width() - side) / 2, (box.height() - side) / 2, side, side), Qt::white);
    }
    m_renderer->render(painter, target);
}

} // namespace gs
