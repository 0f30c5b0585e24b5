#include "payload.h"

namespace gs {

namespace {

QString payloadJsonText(const Json &json)
{
    // dump() without an indent gives one compact line, in UTF-8, which is the encoding
    // fromStdString() expects.
    return QString::fromStdString(json.dump());
}

// Why `value` cannot be one segment of a request path, if it cannot. Every
// request of the paired display is addressed by these two ids: an empty one
// gives "/terminals//…", which fails for good, and the others could name
// another resource once a server decodes the segment.
std::optional<QString> notOneSegment(const QString &value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("empty");
    for (const QChar c : value) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            return QStringLiteral("holds \"%1\", which would change the request path").arg(c);
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("holds a control character");
    }
    if (value.contains(QLatin1String("..")))
        return QStringLiteral("holds \"..\", which would change the request path");
    return std::nullopt;
}

QString requiredSegment(const JsonObjectReader &r, const char *key)
{
    QString value = r.requiredString(key);
    if (const auto problem = notOneSegment(value))
        throw JsonDecodeError(r.pathOf(key).toString(), *problem);
    return value;
}

} // namespace

Connection Connection::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return Connection{
        .terminal_id = requiredSegment(r, "terminal_id"),
        .component_name = requiredSegment(r, "component_name"),
    };
}

Json Connection::toJson() const
{
    // nlohmann::json makes an object of such a list only when each entry is a pair starting with a
    // string; one entry of another shape would turn the result into an array.
    return Json{{"terminal_id", terminal_id.toStdString()}, {"component_name", component_name.toStdString()}};
}

PosTerminal PosTerminal::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return PosTerminal{.id = r.requiredString("id"), .name = r.requiredString("name")};
}

Json PosTerminal::toJson() const
{
    return Json{{"id", id.toStdString()}, {"name", name.toStdString()}};
}

PosTerminalGroup PosTerminalGroup::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return PosTerminalGroup{.id = r.requiredString("id"), .name = r.requiredString("name")};
}

Json PosTerminalGroup::toJson() const
{
    return Json{{"id", id.toStdString()}, {"name", name.toStdString()}};
}

PosRestaurant PosRestaurant::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return PosRestaurant{
        .name = r.requiredString("name"),
        .company_name = r.requiredString("company_name"),
        .address = r.requiredString("address"),
    };
}

Json PosRestaurant::toJson() const
{
    return Json{{"name", name.toStdString()}, {"company_name", company_name.toStdString()}, {"address", address.toStdString()}};
}

TerminalInfo TerminalInfo::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    // require() fetches the child and pathOf() its location, so both must name the same key, or an
    // error inside the child would be reported at the wrong place.
    return TerminalInfo{
        .terminal = PosTerminal::fromJson(r.require("terminal"), r.pathOf("terminal")),
        .terminal_group = PosTerminalGroup::fromJson(r.require("terminal_group"), r.pathOf("terminal_group")),
        .restaurant = PosRestaurant::fromJson(r.require("restaurant"), r.pathOf("restaurant")),
    };
}

Json TerminalInfo::toJson() const
{
    return Json{{"terminal", terminal.toJson()}, {"terminal_group", terminal_group.toJson()}, {"restaurant", restaurant.toJson()}};
}

PayloadData PayloadData::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return PayloadData{
        .connection = Connection::fromJson(r.require("connection"), r.pathOf("connection")),
        .terminal_info = TerminalInfo::fromJson(r.require("terminal_info"), r.pathOf("terminal_info")),
    };
}

Json PayloadData::toJson() const
{
    return Json{{"connection", connection.toJson()}, {"terminal_info", terminal_info.toJson()}};
}

QString PayloadData::toString() const
{
    return QStringLiteral("PayloadData: ") + payloadJsonText(toJson());
}

// In {"seconds_left": 90, "payload": {...}} the number is read first, then the inner object; a
// restaurant's name lies at payload, terminal_info, restaurant, name.
RootPayload RootPayload::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return RootPayload{
        .seconds_left = r.requiredInteger("seconds_left"),
        .payload = PayloadData::fromJson(r.require("payload"), r.pathOf("payload")),
    };
}

Json RootPayload::toJson() const
{
    return Json{{"seconds_left", seconds_left}, {"payload", payload.toJson()}};
}

QString RootPayload::toString() const
{
    return QStringLiteral("RootPayload: ") + payloadJsonText(toJson());
}

} // namespace gs
