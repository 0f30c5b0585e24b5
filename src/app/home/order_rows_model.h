#pragma once

#include "home/order_view.h"

#include <QAbstractListModel>
#include <vector>

namespace gs {

// The order's lines for the list view, one row per line, every role a
// ready-to-draw value. A new order updates the rows in place: rows of the
// same order line keep their delegate and change only when their texts do,
// new lines are inserted at the end, so the list neither resets its scroll
// position nor rebuilds lines that did not change. The rows may be the
// newest lines of a longer order: as it grows, the oldest rows leave at the
// top while the new ones come in at the end.
//
// The newest line that arrived with the last update, while arrivals are
// marked, answers `arrived` until the next update: the list marks it for a
// moment so the guest sees what the cashier just added. A line that only
// changed, or a rebuild for the design or the display, marks nothing.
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
        ArrivedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `markArrival`: a longer order marks its newest line as arrived.
    // `firstLine`: the order line the first row stands for.
    void setRows(std::vector<OrderRow> rows, bool markArrival = false, qsizetype firstLine = 0);
    const std::vector<OrderRow> &rows() const { return m_rows; }
    // The row marked as arrived; -1 for none.
    int arrived() const;

private:
    std::vector<OrderRow> m_rows;
    // The order line of the first row.
    qsizetype m_first = 0;
    // The order line marked as arrived; -1 for none.
    qsizetype m_arrived = -1;
};

} // namespace gs
