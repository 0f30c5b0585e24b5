/*
 * Fills the item's bounds minus a rounded rectangle of the same size, and repaints when the size,
 * radius or colour changes.
 */
#include "corner_mask.h"

#include <QPainter>
#include <QPainterPath>

namespace gs {

CornerMask::CornerMask(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void CornerMask::setRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    // Both properties share this signal, so bindings on the colour are read again too.
    Q_EMIT changed();
    update();
}

void CornerMask::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed();
    update();
}

void CornerMask::paint(QPainter *painter)
{
    if (m_radius <= 0 || m_color.alpha() == 0)
        return;
    QPainterPath outside;
    outside.addRect(boundingRect());
    QPainterPath card;
    card.addRoundedRect(boundingRect(), m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    // At 100 by 60 with radius 10, only the four corner pieces are filled.
    painter->fillPath(outside.subtracted(card), m_color);
}

} // namespace gs
