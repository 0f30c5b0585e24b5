/*
 * Turns the members of a JSON object into typed values, or throws a JsonDecodeError naming the
 * place that did not fit. The typed getters of JsonObjectReader go through find, which reports
 * absent and null alike as nothing; each getter then picks its default, or checks the type and
 * converts. Paths are chained on the stack and become text only at a throw, so the path handed to
 * a reader must outlive it, as must the document its values view.
 */
#include "json_reader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace gs {

// Walks from the leaf up to the root, then writes the steps in reverse. The root has no parent and
// adds no step, so root.key("a").index(2).key("b") gives a[2].b.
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
            // The dot only separates: a leading key gets none, and an index is attached without
            // one.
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

std::optional<Decimal> readDecimal(JsonValue json)
{
    switch (json.type()) {
    case JsonValue::Type::null:
        return Decimal();
    case JsonValue::Type::integer:
        return Decimal(json.toInt64());
    case JsonValue::Type::unsignedInteger:
        // An unsigned value can lie above the int64 range, so it goes through BigInt instead of a
        // cast.
        return Decimal(Decimal::BigInt(json.toUInt64()), 0);
    case JsonValue::Type::real: {
        const double value = json.toDouble();
        // A tree built in code can hold NaN or infinity, which have no decimal form.
        if (!std::isfinite(value))
            return std::nullopt;
        // The shortest text that reads back to the same double is what the
        // sender wrote (15.5, not 15.4999999999999…).
        char buffer[64];
        // to_chars writes no terminating zero, so the length comes from result.ptr. The shortest
        // form of a double, such as 1e+30, always fits in 64 bytes.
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
        // rawMembers returns the full count even when it exceeds the array. With 20 members only
        // 16 are stored, m_indexed stays false and find asks the document instead.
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
    // Tested after the last duplicate is chosen, so {"a":1,"a":null} reads as absent, not as 1.
    if (value && value->isNull())
        return std::nullopt;
    return value;
}

JsonValue JsonObjectReader::value(const char *key) const
{
    // Static because the returned view still refers to this object after the call ends.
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
    // fail never returns, so the dereference below is reached only with a value.
    if (!value)
        fail(key, QStringLiteral("missing"));
    return *value;
}

QString JsonObjectReader::requiredString(const char *key) const
{
    // Throws on absent or null first; string alone would turn both into an empty text.
    require(key);
    return string(key);
}

std::int64_t JsonObjectReader::requiredInteger(const char *key) const
{
    // Without this, absent or null would read as 0.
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
        // Values from 2^63 up do not fit the signed type, so they stop at 2^63 - 1.
        return u > std::uint64_t(Limits::max()) ? Limits::max() : std::int64_t(u);
    }
    case JsonValue::Type::real: {
        const double d = std::trunc(value->toDouble());
        // NaN fails both range tests below and would reach the cast, where the result is
        // undefined.
        if (std::isnan(d))
            return 0;
        // 2^63 is exactly representable; anything at or beyond it saturates.
        if (d >= 9223372036854775808.0)
            return Limits::max();
        // -2^63 is itself the lowest int64, so including it in the test changes no result.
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
    // An integer beyond 2^53 may be rounded here: 9007199254740993 has no exact double. decimal
    // keeps such values exact.
    return value->toDouble();
}

Decimal JsonObjectReader::decimal(const char *key) const
{
    const std::optional<JsonValue> value = find(key);
    if (!value)
        return Decimal();
    // find has already dropped null, so the null case of readDecimal is not reached from here.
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
    // The temporary path lives until readStrings returns, long enough for the element paths
    // chained to it.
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
        // A null element fails too, unlike a null member: ["a", null] throws at index 1.
        if (!element.isString())
            throw JsonDecodeError(path.index(i).toString(), QStringLiteral("not a string"));
        out << element.toQString();
        ++i;
    });
    return out;
}

} // namespace gs
