#pragma once

#include "home/order_view.h"

#include <QAbstractListModel>
#include <vector>

namespace gs {

// The order's lines for the list view, one row per line, every role a
// ready-to-draw value. A new order updates the rows in place: rows at the
// same position keep their delegate and change only when their texts do,
// new lines are inserted at the end, so the list neither resets its scroll
// position nor rebuilds lines that did not change.
class OrderRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        QuantityRole,
        PriceRole,
        // List of {name, quantity, price, priceColor, showPrice}.
        ModifiersRole,
        SplitRole,
        // {name, quantity, price, modifiers} of each half of a split line.
        PrimaryRole,
        SecondaryRole,
        FirstRole,
        LastRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(std::vector<OrderRow> rows);
    const std::vector<OrderRow> &rows() const { return m_rows; }

private:
    std::vector<OrderRow> m_rows;
};

} // namespace gs
