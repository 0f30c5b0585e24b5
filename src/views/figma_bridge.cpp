/*
 * Draws an image stretched over a Qt Quick item, and makes a sample frame as PNG bytes. Setting
 * the image stores it and asks for a repaint with update(); painting later reads the stored image.
 * The sample is static and paints into an image of its own, sharing no state with an item.
 */
#include "figma_bridge.h"

#include <QBuffer>
#include <QPainter>

namespace gs {

FigmaFrame::FigmaFrame(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void FigmaFrame::setImage(const QImage &image)
{
    // Compares identity, not pixels: a copy sharing the same data is skipped, while equal pixels
    // decoded twice count as a new image.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

void FigmaFrame::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}

QByteArray FigmaFrame::samplePng()
{
    // The screen plus its bezel on both sides: 390 + 2 * 20 = 430 and 892 + 2 * 20 = 932.
    QImage frame(430, 932, QImage::Format_RGB32);
    frame.fill(QColor(0x20, 0x21, 0x24));
    QPainter painter(&frame);
    const QRect screen(20, 20, 390, 892);
    painter.fillRect(screen, Qt::white);
    for (int x = 0; x <= screen.width(); x += 10) {
        painter.setPen(x % 50 == 0 ? QColor(0x9A, 0xA0, 0xA6) : QColor(0xE0, 0xE3, 0xE7));
        painter.drawLine(screen.left() + x, screen.top(), screen.left() + x, screen.bottom());
    }
    for (int y = 0; y <= screen.height(); y += 10) {
        painter.setPen(y % 50 == 0 ? QColor(0x9A, 0xA0, 0xA6) : QColor(0xE0, 0xE3, 0xE7));
        painter.drawLine(screen.left(), screen.top() + y, screen.right(), screen.top() + y);
    }
    // Painted after the grid, so it covers the lines in the top 64 px.
    painter.fillRect(QRect(screen.left(), screen.top(), screen.width(), 64), QColor(0x1A, 0x73, 0xE8));
    QFont font = painter.font();
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(screen.left() + 16, screen.top(), screen.width() - 32, 64), Qt::AlignVCenter, QStringLiteral("Figma frame 1:2"));
    for (int card = 0; card < 3; ++card) {
        // Tops at 130, 300 and 470; the height of 140 leaves 30 px between cards.
        const QRect box(screen.left() + 20, screen.top() + 110 + card * 170, screen.width() - 40, 140);
        painter.fillRect(box, QColor(0xF1, 0xF3, 0xF4));
        painter.fillRect(QRect(box.topLeft(), QSize(8, box.height())), card == 1 ? QColor(0xE8, 0x71, 0x0A) : QColor(0x18, 0x80, 0x38));
        painter.setPen(QColor(0x20, 0x21, 0x24));
        painter.drawText(box.adjusted(24, 16, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Card %1").arg(card + 1));
    }
    // Painting ends before the image is encoded.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "PNG");
    return png;
}

} // namespace gs
