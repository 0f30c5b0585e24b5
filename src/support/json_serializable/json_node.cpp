/*
 * Reads an nlohmann tree through nodes that pair a pointer to a value with the text of its path.
 * Stepping down with member, members or elements extends the path at once, so failType can name
 * the place without a search. Nodes own no JSON, so the tree must outlive them.
 */
#include "json_node.h"

namespace gs {

QString qStringOf(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

Json jsonString(const QString &text)
{
    return Json(text.toStdString());
}

const JsonNode &JsonNode::requireObject() const
{
    if (!m_value->is_object())
        failType("object");
    return *this;
}

JsonNode JsonNode::member(std::string_view key) const
{
    static const Json null;
    // find on a non-object also returns end, so without this check a wrong type would pass for a
    // missing member.
    requireObject();
    std::string path = m_path + '.';
    path.append(key);
    const auto it = m_value->find(key);
    return JsonNode(it == m_value->end() ? null : *it, std::move(path));
}

std::vector<std::pair<std::string, JsonNode>> JsonNode::members() const
{
    requireObject();
    std::vector<std::pair<std::string, JsonNode>> out;
    out.reserve(m_value->size());
    for (auto it = m_value->begin(); it != m_value->end(); ++it)
        out.emplace_back(it.key(), JsonNode(it.value(), m_path + '.' + it.key()));
    return out;
}

std::vector<JsonNode> JsonNode::elements() const
{
    if (!m_value->is_array())
        failType("array");
    std::vector<JsonNode> out;
    out.reserve(m_value->size());
    // The second element of $.a gets the path $.a[1].
    for (std::size_t i = 0; i < m_value->size(); ++i)
        out.emplace_back((*m_value)[i], m_path + '[' + std::to_string(i) + ']');
    return out;
}

std::optional<QString> JsonNode::optString() const
{
    if (isNull())
        return std::nullopt;
    if (!m_value->is_string())
        failType("string");
    return qStringOf(m_value->get_ref<const std::string &>());
}

QString JsonNode::requireString() const
{
    // Null has no exemption here, unlike in optString, so a missing member fails with found[null].
    if (!m_value->is_string())
        failType("string");
    return qStringOf(m_value->get_ref<const std::string &>());
}

std::optional<Json> JsonNode::optAny() const
{
    if (isNull())
        return std::nullopt;
    // Copies the value, so the result no longer depends on the tree.
    return *m_value;
}

std::optional<JsonNode> JsonNode::optObject() const
{
    if (isNull())
        return std::nullopt;
    requireObject();
    return *this;
}

void JsonNode::failType(const char *expected) const
{
    throw JsonTypeError(path(), QString::fromLatin1(expected), QString::fromLatin1(m_value->type_name()));
}

QString readRequiredString(const JsonNode &node)
{
    return node.requireString();
}

QStringList readStringList(const JsonNode &node)
{
    QStringList out;
    for (const JsonNode &element : node.elements())
        out << element.requireString();
    return out;
}

Json jsonStringList(const QStringList &list)
{
    // Starts as an array so that an empty list is written as [] and not null.
    Json out = Json::array();
    for (const QString &text : list)
        out.push_back(text.toStdString());
    return out;
}

} // namespace gs
