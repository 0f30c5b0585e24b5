/*
 * Decodes broker messages and writes them back as JSON. fromBody parses the bytes and fromJson
 * reads the envelope, whose method text decides which type the data object becomes; toJson
 * reverses this for whichever type is held. Task creation times pass through the two date-time
 * functions, which keep microseconds in both directions and write UTC.
 */
#include "rabbit.h"

#include "models/connect.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace gs {

std::optional<MessageTime> parseIsoDateTime(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}(?::\d{2})?)(?:[.,](\d{1,9}))?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto m = iso.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The separator becomes T whether the text had T or a space, and the fraction is left out
    // because QDateTime holds only milliseconds.
    QString base = m.captured(1) + QLatin1Char('T') + m.captured(2);
    const QString zone = m.captured(4);
    QDateTime dt;
    if (zone.isEmpty()) {
        dt = QDateTime::fromString(base, Qt::ISODate);
    } else if (zone == QLatin1String("Z")) {
        dt = QDateTime::fromString(base + QLatin1Char('Z'), Qt::ISODate);
    } else {
        // Short offsets are widened to the form with a colon: +03 becomes +03:00 and +0330 becomes
        // +03:30.
        QString offset = zone;
        if (offset.size() == 3)
            offset += QStringLiteral(":00");
        else if (!offset.contains(QLatin1Char(':')))
            offset.insert(3, QLatin1Char(':'));
        dt = QDateTime::fromString(base + offset, Qt::ISODate);
    }
    // The pattern checks only the digits' layout, so a month of 13 gets this far and is turned
    // away here.
    if (!dt.isValid())
        return std::nullopt;
    // The digits are cut or padded to exactly six, so they read as microseconds: "5" gives 500000,
    // "1234567" gives 123456, and no fraction gives 0.
    QString fraction = m.captured(3);
    fraction = fraction.left(6).leftJustified(6, QLatin1Char('0'));
    const qint64 micros = fraction.toLongLong();
    return MessageTime(std::chrono::milliseconds(dt.toMSecsSinceEpoch())) + std::chrono::microseconds(micros);
}

QString isoDateTimeText(MessageTime time)
{
    const qint64 us = time.time_since_epoch().count();
    // Division rounds toward zero, so times before 1970 need one millisecond less to keep the
    // remainder within 0 to 999: -1 µs gives ms -1 and micro 999, written as 23:59:59.999999.
    const qint64 ms = us / 1000 - (us % 1000 < 0 ? 1 : 0);
    const int micro = int(us - ms * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Three more digits follow the milliseconds only when needed; the padding matters, since 5
    // must be written as 005.
    if (micro)
        text += QStringLiteral("%1").arg(micro, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

CreateTaskData CreateTaskData::fromJson(JsonValue json, const JsonPath &path)
{
    JsonObjectReader r(json, path);
    CreateTaskData d;
    d.id = r.string("id");
    d.terminalId = r.string("terminal_id");
    d.componentKey = r.string("component_key");
    d.relativeExpiration = r.integer("relative_expiration");
    d.method = r.string("method");
    d.payload = AppContext::fromJson(r.require("payload"), r.pathOf("payload"));
    // An absent created_at leaves the field empty and toJson then omits the key, but one that is
    // present and unreadable is reported as a failure.
    if (auto created = r.optionalString("created_at")) {
        d.createdAt = parseIsoDateTime(*created);
        if (!d.createdAt)
            r.fail("created_at", QStringLiteral("not a date-time"));
    }
    return d;
}

Json CreateTaskData::toJson() const
{
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["terminal_id"] = terminalId.toStdString();
    j["component_key"] = componentKey.toStdString();
    j["relative_expiration"] = relativeExpiration;
    j["method"] = method.toStdString();
    j["payload"] = payload.toJson();
    if (createdAt)
        j["created_at"] = isoDateTimeText(*createdAt).toStdString();
    return j;
}

UpdateConfigData UpdateConfigData::fromJson(JsonValue json, const JsonPath &path)
{
    JsonObjectReader r(json, path);
    UpdateConfigData d;
    r.require("terminal_id");
    r.require("key");
    d.terminalId = r.string("terminal_id");
    d.key = r.string("key");
    const JsonValue data = r.require("data");
    if (!data.isObject())
        r.fail("data", QStringLiteral("not an object"));
    // A mistyped configuration fails here, as a decode failure of the message.
    (void)TerminalConfigData::fromJson(data, r.pathOf("data"));
    // The raw object is kept instead of the typed result, so the typed class does not decide which
    // keys are passed on.
    d.data = data.toJson();
    return d;
}

Json UpdateConfigData::toJson() const
{
    Json j = Json::object();
    j["terminal_id"] = terminalId.toStdString();
    j["key"] = key.toStdString();
    j["data"] = data;
    return j;
}

bool RabbitMessage::isGsUpdateContext() const
{
    // get_if gives null when another type is held, so a configuration update or an unknown method
    // answers false.
    const auto *task = std::get_if<CreateTaskData>(&data);
    return task && task->isGsUpdateContext();
}

RabbitMessage RabbitMessage::fromJson(JsonValue json)
{
    const JsonPath root;
    JsonObjectReader r(json, root);
    r.require("method");
    RabbitMessage m;
    m.method = r.string("method");
    const JsonValue data = r.require("data");
    if (!data.isObject())
        r.fail("data", QStringLiteral("not an object"));
    // An unknown method is no error: its data object is kept as plain JSON, and toJson can write
    // it back.
    if (m.method == QLatin1String("create_task"))
        m.data = CreateTaskData::fromJson(data, r.pathOf("data"));
    else if (m.method == QLatin1String("update_config"))
        m.data = UpdateConfigData::fromJson(data, r.pathOf("data"));
    else
        m.data = data.toJson();
    return m;
}

RabbitMessage RabbitMessage::fromBody(const QByteArray &body)
{
    // The explicit length keeps a zero byte from ending the body early. The parsed text is a local
    // that outlives the fromJson call reading from it.
    const JsonText text(std::string_view(body.constData(), std::size_t(body.size())));
    if (!text.isValid())
        throw JsonDecodeError(QStringLiteral("$"), QStringLiteral("not JSON"));
    return fromJson(text.root());
}

Json RabbitMessage::toJson() const
{
    Json j = Json::object();
    j["method"] = method.toStdString();
    std::visit([&j](const auto &d) {
        using D = std::decay_t<decltype(d)>;
        // The branch must be chosen at compile time, because Json has no toJson() and a plain if
        // would not compile.
        if constexpr (std::is_same_v<D, Json>)
            j["data"] = d;
        else
            j["data"] = d.toJson();
    }, data);
    return j;
}

} // namespace gs
