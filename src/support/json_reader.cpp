#include "json_reader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <simdjson.h>

namespace gs {

QString JsonPath::toString() const
{
    std::vector<const JsonPath *> steps;
    for (const JsonPath *p = this; p && p->m_parent; p = p->m_parent)
        steps.push_back(p);
    if (steps.empty())
        return QStringLiteral("$");
    QString out;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const JsonPath *step = *it;
        if (step->m_key) {
            if (!out.isEmpty())
                out += QLatin1Char('.');
            out += QString::fromUtf8(step->m_key);
        } else {
            out += QLatin1Char('[') + QString::number(step->m_index) + QLatin1Char(']');
        }
    }
    return out;
}

JsonDecodeError::JsonDecodeError(const QString &path, const QString &reason)
    : AppError(path + QStringLiteral(": ") + reason), m_path(path), m_reason(reason)
{
}

namespace dom = simdjson::dom;

static_assert(sizeof(dom::element) <= 2 * sizeof(void *) && alignof(dom::element) <= alignof(void *));
static_assert(std::is_trivially_copyable_v<dom::element> && std::is_trivially_destructible_v<dom::element>);

struct JsonValueAccess {
    static JsonValue make(const dom::element &element)
    {
        JsonValue value;
        new (value.m_element) dom::element(element);
        value.m_type = typeOf(element);
        return value;
    }

    static JsonValue::Type typeOf(const dom::element &element)
    {
        switch (element.type()) {
        case dom::element_type::ARRAY:
            return JsonValue::Type::array;
        case dom::element_type::OBJECT:
            return JsonValue::Type::object;
        case dom::element_type::INT64:
            return JsonValue::Type::integer;
        case dom::element_type::UINT64:
            return JsonValue::Type::unsignedInteger;
        case dom::element_type::DOUBLE:
            return JsonValue::Type::real;
        case dom::element_type::STRING:
            return JsonValue::Type::string;
        case dom::element_type::BOOL:
            return JsonValue::Type::boolean;
        case dom::element_type::NULL_VALUE:
            break;
        }
        return JsonValue::Type::null;
    }

    static const dom::element &element(const JsonValue &value)
    {
        return *std::launder(reinterpret_cast<const dom::element *>(value.m_element));
    }

    static const nlohmann::ordered_json *tree(const JsonValue &value) { return value.m_tree; }
};

namespace {

using Tree = nlohmann::ordered_json;

const dom::element &simd(const JsonValue &value)
{
    return JsonValueAccess::element(value);
}

// The members of a parsed object, a repeated key once: at its first place
// with its last value, as the nlohmann tree keeps it.
template<class Visit>
void visitMembers(const dom::object &object, Visit visit)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string_view key = it.key();
        bool seen = false;
        for (auto before = object.begin(); before != it; ++before) {
            if (before.key() == key) {
                seen = true;
                break;
            }
        }
        if (seen)
            continue;
        dom::element value = it.value();
        auto later = it;
        for (++later; later != object.end(); ++later) {
            if (later.key() == key)
                value = later.value();
        }
        visit(it.key_c_str(), value);
    }
}

Tree toTree(const dom::element &element)
{
    switch (element.type()) {
    case dom::element_type::ARRAY: {
        Tree out = Tree::array();
        for (const dom::element child : dom::array(element))
            out.push_back(toTree(child));
        return out;
    }
    case dom::element_type::OBJECT: {
        Tree out = Tree::object();
        visitMembers(dom::object(element), [&out](const char *key, const dom::element &value) { out[key] = toTree(value); });
        return out;
    }
    case dom::element_type::INT64: {
        // nlohmann keeps every non-negative integer unsigned.
        const std::int64_t value = std::int64_t(element);
        return value >= 0 ? Tree(std::uint64_t(value)) : Tree(value);
    }
    case dom::element_type::UINT64:
        return Tree(std::uint64_t(element));
    case dom::element_type::DOUBLE:
        return Tree(double(element));
    case dom::element_type::STRING:
        return Tree(std::string(std::string_view(element)));
    case dom::element_type::BOOL:
        return Tree(bool(element));
    case dom::element_type::NULL_VALUE:
        break;
    }
    return Tree();
}

// One parser per thread keeps its buffers from message to message; a text
// parsed while another is still read gets a parser of its own.
struct SharedParser {
    dom::parser parser;
    bool busy = false;
};

SharedParser &sharedParser()
{
    thread_local SharedParser shared;
    return shared;
}

JsonValue::Type typeOf(const Tree &json)
{
    using Type = JsonValue::Type;
    switch (json.type()) {
    case Tree::value_t::boolean:
        return Type::boolean;
    case Tree::value_t::number_integer:
        return Type::integer;
    case Tree::value_t::number_unsigned:
        return Type::unsignedInteger;
    case Tree::value_t::number_float:
        return Type::real;
    case Tree::value_t::string:
        return Type::string;
    case Tree::value_t::array:
        return Type::array;
    case Tree::value_t::object:
        return Type::object;
    default:
        return Type::null;
    }
}

} // namespace

JsonValue::JsonValue(const nlohmann::ordered_json &json) : m_tree(&json), m_type(typeOf(json)) {}

bool JsonValue::isNumber() const
{
    const Type t = type();
    return t == Type::integer || t == Type::unsignedInteger || t == Type::real;
}

bool JsonValue::toBool() const
{
    return m_tree ? m_tree->get<bool>() : bool(simd(*this));
}

std::string_view JsonValue::toStringView() const
{
    return m_tree ? std::string_view(m_tree->get_ref<const std::string &>()) : std::string_view(simd(*this));
}

QString JsonValue::toQString() const
{
    const std::string_view text = toStringView();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::int64_t JsonValue::toInt64() const
{
    return m_tree ? m_tree->get<std::int64_t>() : std::int64_t(simd(*this));
}

std::uint64_t JsonValue::toUInt64() const
{
    return m_tree ? m_tree->get<std::uint64_t>() : std::uint64_t(simd(*this));
}

double JsonValue::toDouble() const
{
    if (m_tree)
        return m_tree->get<double>();
    const dom::element &e = simd(*this);
    switch (e.type()) {
    case dom::element_type::INT64:
        return double(std::int64_t(e));
    case dom::element_type::UINT64:
        return double(std::uint64_t(e));
    default:
        return double(e);
    }
}

std::size_t JsonValue::size() const
{
    if (m_tree)
        return m_tree->size();
    const dom::element &e = simd(*this);
    if (e.is_array())
        return dom::array(e).size();
    if (e.is_object())
        return dom::object(e).size();
    return 0;
}

std::optional<JsonValue> JsonValue::member(std::string_view key) const
{
    if (m_tree) {
        const auto it = m_tree->find(key);
        if (it == m_tree->end())
            return std::nullopt;
        return JsonValue(*it);
    }
    std::optional<JsonValue> found;
    for (const dom::key_value_pair field : dom::object(simd(*this))) {
        if (field.key == key)
            found = JsonValueAccess::make(field.value);
    }
    return found;
}

std::size_t JsonValue::rawMembers(JsonMember *out, std::size_t capacity) const
{
    const dom::object object(simd(*this));
    std::size_t count = 0;
    for (auto it = object.begin(); it != object.end(); ++it, ++count) {
        if (count < capacity)
            out[count] = JsonMember{it.key(), JsonValueAccess::make(it.value())};
    }
    return count;
}

void JsonValue::forEachElementImpl(void (*call)(void *, JsonValue), void *context) const
{
    if (m_tree) {
        for (const Tree &element : *m_tree)
            call(context, JsonValue(element));
        return;
    }
    for (const dom::element element : dom::array(simd(*this)))
        call(context, JsonValueAccess::make(element));
}

void JsonValue::forEachMemberImpl(void (*call)(void *, const char *, JsonValue), void *context) const
{
    if (m_tree) {
        for (auto it = m_tree->begin(); it != m_tree->end(); ++it)
            call(context, it.key().c_str(), JsonValue(it.value()));
        return;
    }
    visitMembers(dom::object(simd(*this)),
                 [&](const char *key, const dom::element &value) { call(context, key, JsonValueAccess::make(value)); });
}

nlohmann::ordered_json JsonValue::toJson() const
{
    return m_tree ? *m_tree : toTree(simd(*this));
}

std::string JsonValue::dump() const
{
    return toJson().dump();
}

struct JsonText::Parsed {
    std::unique_ptr<dom::parser> own;
    bool shared = false;
    dom::element root;
    std::optional<Tree> tree;

    ~Parsed()
    {
        if (shared)
            sharedParser().busy = false;
    }
};

JsonText::JsonText(std::string_view text) : m_parsed(std::make_unique<Parsed>())
{
    SharedParser &shared = sharedParser();
    dom::parser *parser = nullptr;
    if (!shared.busy) {
        shared.busy = true;
        m_parsed->shared = true;
        parser = &shared.parser;
    } else {
        m_parsed->own = std::make_unique<dom::parser>();
        parser = m_parsed->own.get();
    }
    // The text has no padding of simdjson's own: it copies it into a padded
    // buffer of the parser's.
    if (parser->parse(text.data(), text.size(), true).get(m_parsed->root) == simdjson::SUCCESS) {
        m_valid = true;
        return;
    }
    Tree tree = Tree::parse(text.begin(), text.end(), nullptr, false);
    if (tree.is_discarded())
        return;
    m_parsed->tree = std::move(tree);
    m_valid = true;
}

JsonText::~JsonText() = default;

JsonValue JsonText::root() const
{
    if (m_parsed->tree)
        return JsonValue(*m_parsed->tree);
    return JsonValueAccess::make(m_parsed->root);
}

std::optional<Decimal> readDecimal(JsonValue json)
{
    switch (json.type()) {
    case JsonValue::Type::null:
        return Decimal();
    case JsonValue::Type::integer:
        return Decimal(json.toInt64());
    case JsonValue::Type::unsignedInteger:
        return Decimal(Decimal::BigInt(json.toUInt64()), 0);
    case JsonValue::Type::real: {
        const double value = json.toDouble();
        if (!std::isfinite(value))
            return std::nullopt;
        // The shortest text that reads back to the same double is what the
        // sender wrote (15.5, not 15.4999999999999…).
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return Decimal::tryParse(std::string_view(buffer, std::size_t(result.ptr - buffer)));
    }
    case JsonValue::Type::string:
        return Decimal::tryParse(json.toStringView());
    default:
        return std::nullopt;
    }
}

JsonObjectReader::JsonObjectReader(JsonValue json, const JsonPath &path) : m_json(json), m_path(path)
{
    if (!json.isObject())
        throw JsonDecodeError(path.toString(), QStringLiteral("not an object"));
    if (json.isParsedText()) {
        m_memberCount = json.rawMembers(m_members, kIndexed);
        m_indexed = m_memberCount <= kIndexed;
    }
}

std::optional<JsonValue> JsonObjectReader::find(const char *key) const
{
    std::optional<JsonValue> value;
    if (m_indexed) {
        const std::string_view name(key);
        // From the end: of a repeated key, the last one counts.
        for (std::size_t i = m_memberCount; i-- > 0;) {
            if (m_members[i].key == name) {
                value = m_members[i].value;
                break;
            }
        }
    } else {
        value = m_json.member(key);
    }
    if (value && value->isNull())
        return std::nullopt;
    return value;
}

JsonValue JsonObjectReader::value(const char *key) const
{
    static const Json null;
    return find(key).value_or(JsonValue(null));
}

void JsonObjectReader::fail(const char *key, const QString &reason) const
{
    throw JsonDecodeError(pathOf(key).toString(), reason);
}

JsonValue JsonObjectReader::require(const char *key) const
{
    const std::optional<JsonValue> value = find(key);
    if (!value)
        fail(key, QStringLiteral("missing"));
    return *value;
}

QString JsonObjectReader::requiredString(const char *key) const
{
    require(key);
    return string(key);
}

std::int64_t JsonObjectReader::requiredInteger(const char *key) const
{
    require(key);
    return integer(key);
}

QString JsonObjectReader::string(const char *key) const
{
    return optionalString(key).value_or(QString());
}

std::optional<QString> JsonObjectReader::optionalString(const char *key) const
{
    const std::optional<JsonValue> value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        fail(key, QStringLiteral("not a string"));
    return value->toQString();
}

bool JsonObjectReader::boolean(const char *key) const
{
    return optionalBoolean(key).value_or(false);
}

std::optional<bool> JsonObjectReader::optionalBoolean(const char *key) const
{
    const std::optional<JsonValue> value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->isBoolean())
        fail(key, QStringLiteral("not a boolean"));
    return value->toBool();
}

std::int64_t JsonObjectReader::integer(const char *key) const
{
    using Limits = std::numeric_limits<std::int64_t>;
    const std::optional<JsonValue> value = find(key);
    if (!value)
        return 0;
    switch (value->type()) {
    case JsonValue::Type::integer:
        return value->toInt64();
    case JsonValue::Type::unsignedInteger: {
        const std::uint64_t u = value->toUInt64();
        return u > std::uint64_t(Limits::max()) ? Limits::max() : std::int64_t(u);
    }
    case JsonValue::Type::real: {
        const double d = std::trunc(value->toDouble());
        if (std::isnan(d))
            return 0;
        // 2^63 is exactly representable; anything at or beyond it saturates.
        if (d >= 9223372036854775808.0)
            return Limits::max();
        if (d <= -9223372036854775808.0)
            return Limits::min();
        return std::int64_t(d);
    }
    default:
        fail(key, QStringLiteral("not a number"));
    }
}

double JsonObjectReader::real(const char *key) const
{
    const std::optional<JsonValue> value = find(key);
    if (!value)
        return 0;
    if (!value->isNumber())
        fail(key, QStringLiteral("not a number"));
    return value->toDouble();
}

Decimal JsonObjectReader::decimal(const char *key) const
{
    const std::optional<JsonValue> value = find(key);
    if (!value)
        return Decimal();
    auto decimal = readDecimal(*value);
    if (!decimal)
        fail(key, QStringLiteral("not a decimal"));
    return *std::move(decimal);
}

QStringList JsonObjectReader::strings(const char *key) const
{
    return optionalStrings(key).value_or(QStringList());
}

std::optional<JsonObjectReader::Json> JsonObjectReader::any(const char *key) const
{
    const std::optional<JsonValue> value = find(key);
    if (!value)
        return std::nullopt;
    return value->toJson();
}

std::optional<QStringList> JsonObjectReader::optionalStrings(const char *key) const
{
    const std::optional<JsonValue> value = find(key);
    if (!value)
        return std::nullopt;
    return readStrings(*value, pathOf(key));
}

QStringList readStrings(JsonValue json, const JsonPath &path)
{
    if (!json.isArray())
        throw JsonDecodeError(path.toString(), QStringLiteral("not an array"));
    QStringList out;
    out.reserve(qsizetype(json.size()));
    std::size_t i = 0;
    json.forEachElement([&](JsonValue element) {
        if (!element.isString())
            throw JsonDecodeError(path.index(i).toString(), QStringLiteral("not a string"));
        out << element.toQString();
        ++i;
    });
    return out;
}

} // namespace gs
