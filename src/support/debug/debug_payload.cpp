/*
 * Turns JSON into a tree of named values and writes that tree, filtered by a search, as plain
 * text. DebugPayload::put parses the JSON into an item; toFilteredText then lets each item choose
 * its values and each value write itself. Matching lower-cases names and values but not the
 * search, so callers must pass it in lower case.
 */
#include "debug_payload.h"

#include "input_limits.h"

namespace gs {

namespace {

// A string is returned as it is, because dump() would put quotes around it and escape it; 12
// becomes "12" and null "null".
QString textForm(const nlohmann::ordered_json &json)
{
    if (json.is_string())
        return QString::fromStdString(json.get<std::string>());
    return QString::fromStdString(json.dump());
}

} // namespace

DebugValue DebugValue::simple(QString name, QString value)
{
    DebugValue v;
    v.m_kind = Kind::Simple;
    v.m_name = std::move(name);
    v.m_value = std::move(value);
    return v;
}

DebugValue DebugValue::list(QString name, QList<DebugValue> children)
{
    DebugValue v;
    v.m_kind = Kind::List;
    v.m_name = std::move(name);
    v.m_children = std::move(children);
    return v;
}

DebugValue DebugValue::parse(const QString &name, const nlohmann::ordered_json &object)
{
    return parse(name, object, 0);
}

// `depth` counts the arrays and objects around this value, starting at 0. At the limit a container
// becomes a single "…", while plain values are still written out.
DebugValue DebugValue::parse(const QString &name, const nlohmann::ordered_json &object, int depth)
{
    // Outside JSON is bounded where it enters; a tree built here some other
    // way still never drives the recursion past that bound.
    if ((object.is_array() || object.is_object()) && depth >= kMaxJsonDepth)
        return simple(name, QStringLiteral("…"));
    if (object.is_array()) {
        QList<DebugValue> children;
        int i = 0;
        // Children are numbered from 1 on the bare name, without the count: "tags" holding ["a",
        // "b"] becomes "tags  [ 2 ]" with children "tags_1" and "tags_2".
        for (const auto &element : object)
            children << parse(name + QLatin1Char('_') + QString::number(++i), element, depth + 1);
        return list(name + QStringLiteral("  [ %1 ]").arg(object.size()), std::move(children));
    }
    if (object.is_object()) {
        QList<DebugValue> children;
        for (auto it = object.begin(); it != object.end(); ++it)
            children << parse(QString::fromStdString(it.key()), it.value(), depth + 1);
        return list(name + QStringLiteral("  { %1 }").arg(object.size()), std::move(children));
    }
    return simple(name, textForm(object));
}

bool DebugValue::containsText(const QString &search) const
{
    if (search.isEmpty())
        return true;
    // A list's name includes its count, so the search can match that too. A list also matches when
    // anything below it does, at whatever depth.
    if (m_name.toLower().contains(search))
        return true;
    if (m_kind == Kind::Simple)
        return m_value.toLower().contains(search);
    return std::any_of(m_children.begin(), m_children.end(), [&search](const DebugValue &c) { return c.containsText(search); });
}

QString DebugValue::toFilteredText(const QString &search) const
{
    if (m_kind == Kind::Simple)
        return containsText(search) ? m_name + QStringLiteral(": ") + m_value : QString();
    if (m_children.isEmpty())
        return QString();
    QString out = m_name + QLatin1Char(':');
    for (const DebugValue &child : m_children)
        out += QLatin1Char('\n') + child.toFilteredText(search);
    return out;
}

bool DebugItem::containsText(const QString &search) const
{
    // Looks at the values only; the item's own name is tested in getFilteredValues.
    return std::any_of(m_values.begin(), m_values.end(), [&search](const DebugValue &v) { return v.containsText(search); });
}

QList<DebugValue> DebugItem::getFilteredValues(const QString &search) const
{
    if (search.isEmpty() || m_name.toLower().contains(search))
        return m_values;
    QList<DebugValue> out;
    for (const DebugValue &v : m_values)
        if (v.containsText(search))
            out << v;
    return out;
}

void DebugPayload::put(const QString &name, const nlohmann::ordered_json &object)
{
    const DebugValue parsed = DebugValue::parse(name, object);
    // A container is unwrapped, so its children become the item's values: "order" with {"id": 7}
    // holds "id: 7". A plain value becomes the item's only value. An empty array or object leaves
    // the item without values, and toFilteredText skips it.
    DebugItem item(name, parsed.kind() == DebugValue::Kind::List ? parsed.children() : QList<DebugValue>{parsed});
    for (DebugItem &existing : m_items) {
        if (existing.name() == name) {
            existing = std::move(item);
            return;
        }
    }
    m_items << std::move(item);
}

QString DebugPayload::toFilteredText(const QString &search) const
{
    QString out;
    for (const DebugItem &item : m_items) {
        const QList<DebugValue> values = item.getFilteredValues(search);
        if (values.isEmpty())
            continue;
        out += QLatin1Char('\n') + m_title + QLatin1Char(':');
        for (const DebugValue &v : values)
            out += QLatin1Char('\n') + v.toFilteredText(search);
    }
    return out;
}

} // namespace gs
