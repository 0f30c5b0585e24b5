#pragma once

#include "json_errors.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gs {

// Objects keep their key order, so documents are written back as they came.
using Json = nlohmann::ordered_json;

// A JSON object of one value type, in document order.
template<class T>
using OrderedMap = std::vector<std::pair<QString, T>>;

QString qStringOf(const std::string &utf8);
Json jsonString(const QString &text);

// A value of a document together with its place in it, so that every read
// error names the path. Missing members read as null; the typed readers treat
// null as "absent" and fail with JsonTypeError on any other wrong type.
class JsonNode {
public:
    explicit JsonNode(const Json &value, std::string path = "$") : m_value(&value), m_path(std::move(path)) {}

    const Json &json() const { return *m_value; }
    QString path() const { return qStringOf(m_path); }
    bool isNull() const { return m_value->is_null(); }

    // Throws unless this is an object; returns itself for chaining.
    const JsonNode &requireObject() const;
    // The member under `key` (a null node when missing). This must be an object.
    JsonNode member(std::string_view key) const;
    // Every member in document order. This must be an object.
    std::vector<std::pair<std::string, JsonNode>> members() const;
    // Every element. This must be an array.
    std::vector<JsonNode> elements() const;

    std::optional<QString> optString() const;
    QString string() const { return optString().value_or(QString()); }
    QString requireString() const;
    std::optional<Json> optAny() const;
    // Null gives nothing; anything but an object fails.
    std::optional<JsonNode> optObject() const;

    // Null gives nothing; otherwise an array whose elements `read` turns into values.
    template<class F>
    auto optArrayOf(F read) const -> std::optional<std::vector<decltype(read(std::declval<const JsonNode &>()))>>
    {
        if (isNull())
            return std::nullopt;
        std::vector<decltype(read(*this))> out;
        for (const JsonNode &element : elements())
            out.push_back(read(element));
        return out;
    }

    // Null gives nothing; otherwise an object whose member values `read` turns into values.
    template<class F>
    auto optObjectOf(F read) const -> std::optional<OrderedMap<decltype(read(std::declval<const JsonNode &>()))>>
    {
        if (isNull())
            return std::nullopt;
        OrderedMap<decltype(read(*this))> out;
        for (const auto &[key, value] : members())
            out.emplace_back(qStringOf(key), read(value));
        return out;
    }

    [[noreturn]] void failType(const char *expected) const;

private:
    const Json *m_value;
    std::string m_path;
};

// Element readers for optArrayOf / optObjectOf.
QString readRequiredString(const JsonNode &node);
QStringList readStringList(const JsonNode &node);

Json jsonStringList(const QStringList &list);

// Text members of a record by JSON key: missing or null reads as "", and
// every key is written.
template<class Model>
using StringField = std::pair<const char *, QString Model::*>;

template<class Model, std::size_t N>
void readStringFields(const JsonNode &node, Model &model, const StringField<Model> (&fields)[N])
{
    for (const auto &[key, member] : fields)
        model.*member = node.member(key).string();
}

template<class Model, std::size_t N>
void writeStringFields(Json &out, const Model &model, const StringField<Model> (&fields)[N])
{
    for (const auto &[key, member] : fields)
        out[key] = jsonString(model.*member);
}

template<class T, class F>
Json jsonArrayOf(const std::vector<T> &values, F write)
{
    Json out = Json::array();
    for (const T &value : values)
        out.push_back(write(value));
    return out;
}

template<class T, class F>
Json jsonObjectOf(const OrderedMap<T> &values, F write)
{
    Json out = Json::object();
    for (const auto &[key, value] : values)
        out[key.toStdString()] = write(value);
    return out;
}

} // namespace gs
