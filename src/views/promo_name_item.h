#pragma once

#include "home/promo_view.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

Q_DECLARE_METATYPE(gs::PromoNameView)

namespace gs {

// A promotion name fitted into its box: the largest whole size between L/2
// and L at which it fits in its lines, width and `fitHeight` (the item's
// height when 0), with a rounded box in the marker colour behind every text
// box of a colour piece. Its implicit height is the height the text takes.
class PromoNameItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(WidgetPromoName)
    Q_PROPERTY(QVariant view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(double fitHeight READ fitHeight WRITE setFitHeight NOTIFY fitHeightChanged)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY laidOut)

public:
    explicit PromoNameItem(QQuickItem *parent = nullptr);

    QVariant view() const { return QVariant::fromValue(m_view); }
    void setView(const QVariant &view);
    double fitHeight() const { return m_fitHeight; }
    void setFitHeight(double height);
    double fontSize() const { return m_fontSize; }

    void paint(QPainter *painter) override;

    // What paint() draws, for the scene audit to weigh against the picture:
    // each piece's part of each line (item coordinates) in its colours.
    struct DrawnRun {
        QRectF box;
        QString text;
        QColor color;
        QColor marker;
    };
    QList<DrawnRun> drawnRuns() const;
    const PromoNameView &nameView() const { return m_view; }
    // The box the name is fitted into.
    QSizeF fitBox() const { return QSizeF(width(), m_fitHeight > 0 ? m_fitHeight : height()); }
    // Whether words were left out at the line limit.
    bool cut() const;

Q_SIGNALS:
    void viewChanged();
    void fitHeightChanged();
    void laidOut();

private:
    void relayout();

    PromoNameView m_view;
    double m_fitHeight = 0;
    double m_fontSize = 0;
    QSizeF m_laidOutFor;
};

} // namespace gs
