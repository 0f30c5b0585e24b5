#pragma once

#include "app_error.h"
#include "decimal.h"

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

// One value of a JSON document, read-only, whichever parser built it: an
// nlohmann tree (settings files, REST answers, tests) or a document parsed
// from text by `JsonText` (broker message bodies). The decoding rules below
// see only this view, so they are written once for both. A view must not
// outlive its document; copying one is cheap.
struct JsonMember;

class JsonValue {
public:
    enum class Type : std::uint8_t { null, boolean, integer, unsignedInteger, real, string, array, object };

    JsonValue(const nlohmann::ordered_json &json); // NOLINT: implicit by design

    Type type() const { return m_type; }
    bool isNull() const { return type() == Type::null; }
    bool isBoolean() const { return type() == Type::boolean; }
    bool isString() const { return type() == Type::string; }
    bool isArray() const { return type() == Type::array; }
    bool isObject() const { return type() == Type::object; }
    bool isNumber() const;

    // Each only for a value of its own type.
    bool toBool() const;
    std::string_view toStringView() const;
    QString toQString() const;
    std::int64_t toInt64() const;   // Type::integer
    std::uint64_t toUInt64() const; // Type::unsignedInteger
    double toDouble() const;        // any number

    // Elements of an array, members of an object.
    std::size_t size() const;
    // The member under `key` of an object (the last one when a key repeats,
    // as the nlohmann tree keeps it); nothing when absent.
    std::optional<JsonValue> member(std::string_view key) const;

    // `f(JsonValue element)` for each element of an array, in order.
    template<class F>
    void forEachElement(F &&f) const
    {
        forEachElementImpl(
            [](void *context, JsonValue element) { (*static_cast<std::remove_reference_t<F> *>(context))(element); },
            const_cast<void *>(static_cast<const void *>(std::addressof(f))));
    }
    // `f(const char *key, JsonValue value)` for each member of an object, in
    // document order; a repeated key is visited once, with its last value.
    template<class F>
    void forEachMember(F &&f) const
    {
        forEachMemberImpl(
            [](void *context, const char *key, JsonValue value) {
                (*static_cast<std::remove_reference_t<F> *>(context))(key, value);
            },
            const_cast<void *>(static_cast<const void *>(std::addressof(f))));
    }

    // The members of an object as the text has them, a repeated key as
    // often as it stands: up to `capacity` into `out`; returns how many there
    // are. Only for a value JsonText parsed (see `isParsedText`), so that a
    // reader looks each key up in one pass over its object.
    std::size_t rawMembers(JsonMember *out, std::size_t capacity) const;
    bool isParsedText() const { return !m_tree; }

    // A copy as an nlohmann tree, for values kept as they stand.
    nlohmann::ordered_json toJson() const;
    std::string dump() const;

private:
    friend struct JsonValueAccess;
    friend struct JsonMember;
    JsonValue() = default;

    void forEachElementImpl(void (*call)(void *, JsonValue), void *context) const;
    void forEachMemberImpl(void (*call)(void *, const char *, JsonValue), void *context) const;

    const nlohmann::ordered_json *m_tree = nullptr;
    Type m_type = Type::null;
    // A simdjson DOM element (a document pointer and a tape index), kept
    // opaque so that the parser's header stays out of every decoder.
    alignas(void *) unsigned char m_element[2 * sizeof(void *)] = {};
};

struct JsonMember {
    std::string_view key;
    JsonValue value;
};

// A JSON text parsed for reading through `JsonValue`. simdjson parses it;
// what simdjson refuses but nlohmann reads (integers beyond 64 bits, a byte
// order mark, very deep nesting) is parsed again by nlohmann, so which texts
// are JSON and what their values are never depend on the parser.
class JsonText {
public:
    explicit JsonText(std::string_view text);
    ~JsonText();
    JsonText(const JsonText &) = delete;
    JsonText &operator=(const JsonText &) = delete;

    bool isValid() const { return m_valid; }
    // Only when valid; lives as long as this object.
    JsonValue root() const;

private:
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
    bool m_valid = false;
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
