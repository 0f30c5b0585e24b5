#include "order_rows_model.h"

#include <QVariantMap>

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
        return index.row() == m_arrived;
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

void OrderRowsModel::setRows(std::vector<OrderRow> rows, bool markArrival)
{
    const size_t common = std::min(m_rows.size(), rows.size());
    // Known before any row is told, so that a new line's delegate is made
    // already knowing it arrived.
    const int before = m_arrived;
    m_arrived = markArrival && rows.size() > m_rows.size() ? int(rows.size()) - 1 : -1;
    if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    for (size_t i = 0; i < common; ++i) {
        if (m_rows[i] == rows[i]) {
            if (int(i) == before)
                Q_EMIT dataChanged(index(int(i)), index(int(i)), {ArrivedRole});
            continue;
        }
        m_rows[i] = rows[i];
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    if (rows.size() > common) {
        beginInsertRows({}, int(common), int(rows.size()) - 1);
        m_rows.insert(m_rows.end(), rows.begin() + std::ptrdiff_t(common), rows.end());
        endInsertRows();
    }
}

} // namespace gs
