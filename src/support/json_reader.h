#pragma once

#include "app_error.h"
#include "decimal.h"
#include "json_document.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace gs {

// Where a value sits in a JSON document: a chain of steps on the stack,
// spelled out ("order.orderItems[2].primary.cost") only when a read fails,
// so a successful read pays nothing for it. A child must not outlive its parent.
class JsonPath {
public:
    JsonPath() = default;

    JsonPath key(const char *name) const { return JsonPath(this, name, 0); }
    JsonPath index(std::size_t i) const { return JsonPath(this, nullptr, i); }
    // "$" for the document itself.
    QString toString() const;

private:
    JsonPath(const JsonPath *parent, const char *key, std::size_t index)
        : m_parent(parent), m_key(key), m_index(index)
    {
    }

    const JsonPath *m_parent = nullptr;
    const char *m_key = nullptr;
    std::size_t m_index = 0;
};

// A JSON document that does not have the shape a record expects. The text
// form is "<path>: <reason>", so the log line shows where the read failed.
class JsonDecodeError : public AppError {
public:
    JsonDecodeError(const QString &path, const QString &reason);

    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// A text of the right JSON type without the expected form (a colour that is
// not hexadecimal).
class JsonFormatError : public JsonDecodeError {
public:
    using JsonDecodeError::JsonDecodeError;
};

// A JSON value as an amount: null gives 0, an integer is taken exactly, a
// real by the shortest text that reads back to the same double (15.5, not
// 15.4999…), a string by its text. Anything else is not a decimal.
std::optional<Decimal> readDecimal(JsonValue json);

// The members of one JSON object whose values share a type, in document order.
template<class T>
using OrderedMap = std::vector<std::pair<QString, T>>;

// `json` must be an array of texts.
QStringList readStrings(JsonValue json, const JsonPath &path);

// Every member of `json`, which must be an object; each value (null
// included) is built by `read(value, path)`.
template<class T, class Read>
OrderedMap<T> readMembers(JsonValue json, const JsonPath &path, Read read)
{
    if (!json.isObject())
        throw JsonDecodeError(path.toString(), QStringLiteral("not an object"));
    OrderedMap<T> out;
    out.reserve(json.size());
    json.forEachMember([&](const char *key, JsonValue value) {
        out.emplace_back(QString::fromUtf8(key), read(value, path.key(key)));
    });
    return out;
}

// Reads the members of one JSON object by the house rules: an absent key and
// null both give the default; a present value of another JSON type fails
// the whole read with a JsonDecodeError naming its path.
class JsonObjectReader {
public:
    using Json = nlohmann::ordered_json;

    // Fails unless `json` is an object.
    JsonObjectReader(JsonValue json, const JsonPath &path);

    // The value under `key`; nothing when absent or null.
    std::optional<JsonValue> find(const char *key) const;
    // The value under `key`; null when absent.
    JsonValue value(const char *key) const;
    JsonPath pathOf(const char *key) const { return m_path.key(key); }
    [[noreturn]] void fail(const char *key, const QString &reason) const;

    // The value under `key`; fails when it is absent or null (for records
    // whose members are all required).
    JsonValue require(const char *key) const;
    QString requiredString(const char *key) const;
    std::int64_t requiredInteger(const char *key) const;

    QString string(const char *key) const;
    std::optional<QString> optionalString(const char *key) const;
    bool boolean(const char *key) const;
    std::optional<bool> optionalBoolean(const char *key) const;
    // Any JSON number, its fraction cut toward zero (-1.5 gives -1); values
    // beyond the 64-bit range stop at its ends.
    std::int64_t integer(const char *key) const;
    double real(const char *key) const;
    // Any form `readDecimal` reads; 0 when absent.
    Decimal decimal(const char *key) const;
    QStringList strings(const char *key) const;
    std::optional<QStringList> optionalStrings(const char *key) const;
    // The value as it stands, of any JSON type.
    std::optional<Json> any(const char *key) const;

    // `read(json, path)` builds one element; absent gives an empty list.
    template<class T, class Read>
    std::vector<T> objects(const char *key, Read read) const
    {
        return optionalObjects<T>(key, read).value_or(std::vector<T>());
    }

    // Like `objects`, but absent gives nothing rather than an empty list.
    template<class T, class Read>
    std::optional<std::vector<T>> optionalObjects(const char *key, Read read) const
    {
        const std::optional<JsonValue> value = find(key);
        if (!value)
            return std::nullopt;
        if (!value->isArray())
            fail(key, QStringLiteral("not an array"));
        const JsonPath at = pathOf(key);
        std::vector<T> out;
        out.reserve(value->size());
        std::size_t i = 0;
        value->forEachElement([&](JsonValue element) { out.push_back(read(element, at.index(i++))); });
        return out;
    }

    // An object under `key` whose member values `read(json, path)` builds.
    template<class T, class Read>
    std::optional<OrderedMap<T>> optionalMembers(const char *key, Read read) const
    {
        const std::optional<JsonValue> value = find(key);
        if (!value)
            return std::nullopt;
        return readMembers<T>(*value, pathOf(key), read);
    }

    template<class T, class Read>
    std::optional<T> optionalObject(const char *key, Read read) const
    {
        const std::optional<JsonValue> value = find(key);
        if (!value)
            return std::nullopt;
        return read(*value, pathOf(key));
    }

private:
    JsonValue m_json;
    const JsonPath &m_path;
    // The members of a parsed text's object, gathered once: an order line
    // is read key by key, and a walk over the object per key cost more than
    // the whole parse. Larger objects are searched member by member.
    static constexpr std::size_t kIndexed = 16;
    JsonMember m_members[kIndexed];
    std::size_t m_memberCount = 0;
    bool m_indexed = false;
};

} // namespace gs
