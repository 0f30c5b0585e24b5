#include "json_reader.h"

#include <cmath>
#include <limits>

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

JsonObjectReader::JsonObjectReader(const Json &json, const JsonPath &path) : m_json(json), m_path(path)
{
    if (!json.is_object())
        throw JsonDecodeError(path.toString(), QStringLiteral("not an object"));
}

const JsonObjectReader::Json *JsonObjectReader::find(const char *key) const
{
    const auto it = m_json.find(key);
    if (it == m_json.end() || it->is_null())
        return nullptr;
    return &*it;
}

const JsonObjectReader::Json &JsonObjectReader::value(const char *key) const
{
    static const Json null;
    const Json *found = find(key);
    return found ? *found : null;
}

void JsonObjectReader::fail(const char *key, const QString &reason) const
{
    throw JsonDecodeError(pathOf(key).toString(), reason);
}

namespace {

QString toQString(const nlohmann::ordered_json &json)
{
    return QString::fromStdString(json.get_ref<const std::string &>());
}

} // namespace

const JsonObjectReader::Json &JsonObjectReader::require(const char *key) const
{
    const Json *value = find(key);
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
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, QStringLiteral("not a string"));
    return toQString(*value);
}

bool JsonObjectReader::boolean(const char *key) const
{
    return optionalBoolean(key).value_or(false);
}

std::optional<bool> JsonObjectReader::optionalBoolean(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        fail(key, QStringLiteral("not a boolean"));
    return value->get<bool>();
}

std::int64_t JsonObjectReader::integer(const char *key) const
{
    using Limits = std::numeric_limits<std::int64_t>;
    const Json *value = find(key);
    if (!value)
        return 0;
    switch (value->type()) {
    case Json::value_t::number_integer:
        return value->get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const std::uint64_t u = value->get<std::uint64_t>();
        return u > std::uint64_t(Limits::max()) ? Limits::max() : std::int64_t(u);
    }
    case Json::value_t::number_float: {
        const double d = std::trunc(value->get<double>());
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
    const Json *value = find(key);
    if (!value)
        return 0;
    if (!value->is_number())
        fail(key, QStringLiteral("not a number"));
    return value->get<double>();
}

Decimal JsonObjectReader::decimal(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        return Decimal();
    auto decimal = Decimal::tryFromJson(*value);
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
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    return *value;
}

std::optional<QStringList> JsonObjectReader::optionalStrings(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    return readStrings(*value, pathOf(key));
}

QStringList readStrings(const nlohmann::ordered_json &json, const JsonPath &path)
{
    if (!json.is_array())
        throw JsonDecodeError(path.toString(), QStringLiteral("not an array"));
    QStringList out;
    out.reserve(qsizetype(json.size()));
    for (std::size_t i = 0; i < json.size(); ++i) {
        const nlohmann::ordered_json &element = json[i];
        if (!element.is_string())
            throw JsonDecodeError(path.index(i).toString(), QStringLiteral("not a string"));
        out << toQString(element);
    }
    return out;
}

} // namespace gs
