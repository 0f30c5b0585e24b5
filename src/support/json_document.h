#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace gs {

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
// order mark) is parsed again by nlohmann, so which texts are JSON and what
// their values are never depend on the parser. A text nested deeper than
// `kMaxJsonDepth` is not valid here.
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

} // namespace gs
