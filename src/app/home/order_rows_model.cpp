/*
 * Carries the list from one order state to the next with small row changes in place of a reset.
 * setRows pairs old and new rows by order line, which is m_first plus the row index, and not by
 * content: it trims both ends, puts older lines back in front, rewrites what differs in the
 * overlap and appends the rest. Views then read the rows through data. Each insertion or removal
 * must stay between its begin and end call, or attached views lose count of the rows.
 */
#include "order_rows_model.h"

#include <QVariantMap>
#include <algorithm>
#include <iterator>

namespace gs {

namespace {

QVariantList modifiersValue(const std::vector<OrderModifierRow> &modifiers)
{
    QVariantList list;
    for (const OrderModifierRow &m : modifiers)
        list << QVariantMap{{QStringLiteral("name"), m.name},
                            {QStringLiteral("quantity"), m.quantity},
                            {QStringLiteral("price"), m.price},
                            {QStringLiteral("priceColor"), m.priceColor},
                            {QStringLiteral("showPrice"), m.showPrice}};
    return list;
}

QVariantMap productValue(const OrderProductRow &product)
{
    return QVariantMap{{QStringLiteral("name"), product.name},
                       {QStringLiteral("quantity"), product.quantity},
                       {QStringLiteral("price"), product.price},
                       {QStringLiteral("modifiers"), modifiersValue(product.modifiers)}};
}

} // namespace

int OrderRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OrderRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const OrderRow &row = m_rows[size_t(index.row())];
    switch (role) {
    case NameRole:
        return row.head.name;
    case QuantityRole:
        return row.head.quantity;
    case PriceRole:
        return row.head.price;
    case ModifiersRole:
        return modifiersValue(row.head.modifiers);
    case SplitRole:
        return row.split;
    case PrimaryRole:
        return productValue(row.primary);
    case SecondaryRole:
        return productValue(row.secondary);
    case FirstRole:
        return row.first;
    case LastRole:
        return row.last;
    case ArrivedRole:
        // Both sides are order lines, not row indexes; -1 matches no row, as lines count from
        // zero.
        return m_first + index.row() == m_arrived;
    default:
        return {};
    }
}

QHash<int, QByteArray> OrderRowsModel::roleNames() const
{
    return {{NameRole, "name"},       {QuantityRole, "quantity"}, {PriceRole, "price"},
            {ModifiersRole, "modifiers"}, {SplitRole, "split"},   {PrimaryRole, "primary"},
            {SecondaryRole, "secondary"}, {FirstRole, "first"},   {LastRole, "last"},
            {ArrivedRole, "arrived"}};
}

int OrderRowsModel::arrived() const
{
    return m_arrived < 0 ? -1 : int(m_arrived - m_first);
}

void OrderRowsModel::setRows(std::vector<OrderRow> rows, bool markArrival, qsizetype firstLine)
{
    const qsizetype end = firstLine + qsizetype(rows.size());
    // Known before any row is told, so that a new line's delegate is made
    // already knowing it arrived.
    const qsizetype before = m_arrived;
    m_arrived = markArrival && end > m_first + qsizetype(m_rows.size()) && !rows.empty() ? end - 1 : -1;
    const auto remove = [this](qsizetype from, qsizetype count) {
        // Qt expects the last row inclusive, so count must be at least one, which both calls below
        // check.
        beginRemoveRows({}, int(from), int(from + count - 1));
        m_rows.erase(m_rows.begin() + from, m_rows.begin() + from + count);
        endRemoveRows();
    };
    // Rows of lines past the new end, then of lines before the new first.
    const qsizetype kept = std::clamp(end - m_first, qsizetype(0), qsizetype(m_rows.size()));
    if (kept < qsizetype(m_rows.size()))
        remove(kept, qsizetype(m_rows.size()) - kept);
    const qsizetype dropped = std::clamp(firstLine - m_first, qsizetype(0), qsizetype(m_rows.size()));
    if (dropped > 0)
        remove(0, dropped);
    // With no row left there is no overlap: numbering restarts at firstLine, the insertion in
    // front is skipped and all rows are appended at the end.
    m_first = m_rows.empty() ? firstLine : m_first + dropped;
    // Lines before the rows there are (a shorter order shows older lines again).
    if (m_first > firstLine) {
        const qsizetype count = m_first - firstLine;
        beginInsertRows({}, 0, int(count - 1));
        // Copied, not moved: the loop below still compares these rows with their originals.
        m_rows.insert(m_rows.begin(), rows.begin(), rows.begin() + count);
        m_first = firstLine;
        endInsertRows();
    }
    // Both lists now start at firstLine and m_rows is never the longer one, so rows[i] stays in
    // range.
    const size_t common = m_rows.size();
    for (size_t i = 0; i < common; ++i) {
        const qsizetype line = m_first + qsizetype(i);
        if (m_rows[i] == rows[i]) {
            // An unchanged row that held the previous mark must be told it lost it. The newly
            // marked line needs no such signal, being always among the appended rows.
            if (line == before)
                Q_EMIT dataChanged(index(int(i)), index(int(i)), {ArrivedRole});
            continue;
        }
        m_rows[i] = std::move(rows[i]);
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    if (rows.size() > common) {
        beginInsertRows({}, int(common), int(rows.size()) - 1);
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin() + std::ptrdiff_t(common)), std::make_move_iterator(rows.end()));
        endInsertRows();
    }
}

} // namespace gs
