/*
 * Converts the connect and task messages between JSON and their structs. The answers are read in
 * two steps: the required keys are checked first, then the members are taken, with nested
 * configuration passed to its own fromJson along with its path. Attributes, tasks, payloads and
 * results are kept as raw JSON, so they are written back as they were read.
 */
#include "connect.h"

#include "rest/mask.h"

namespace gs {

namespace {

// Checks only that the value is an array; the elements are copied without being looked at.
Json list(const JsonObjectReader &r, const char *key)
{
    const JsonValue v = r.require(key);
    if (!v.isArray())
        r.fail(key, QStringLiteral("not an array"));
    return v.toJson();
}

} // namespace

Json ConnectData::toJson() const
{
    Json list = Json::array();
    for (const auto &a : attributes)
        list.push_back(a.toJson());
    return Json{{"attributes", list}};
}

// r.integer gives a plain number that could not tell a missing timeout from 0, so the key is
// looked up first and the optional stays empty without it.
TerminalConfigData TerminalConfigData::fromJson(JsonValue json, const JsonPath &path)
{
    JsonObjectReader r(json, path);
    TerminalConfigData d;
    if (r.find("session_timeout_minutes"))
        d.sessionTimeoutMinutes = r.integer("session_timeout_minutes");
    d.settingsPin = r.optionalString("settings_pin");
    return d;
}

Json TerminalConfigData::toJson() const
{
    Json j = Json::object();
    if (sessionTimeoutMinutes)
        j["session_timeout_minutes"] = *sessionTimeoutMinutes;
    if (settingsPin)
        j["settings_pin"] = settingsPin->toStdString();
    return j;
}

TerminalConfig TerminalConfig::fromJson(JsonValue json, const JsonPath &path)
{
    JsonObjectReader r(json, path);
    TerminalConfig c;
    c.data = r.optionalObject<TerminalConfigData>("data", [](JsonValue j, const JsonPath &p) { return TerminalConfigData::fromJson(j, p); });
    return c;
}

Json TerminalConfig::toJson() const
{
    Json j = Json::object();
    if (data)
        j["data"] = data->toJson();
    return j;
}

ConnectResponse ConnectResponse::fromJson(JsonValue json, const JsonPath &path)
{
    JsonObjectReader r(json, path);
    // Has to come before the reads below: the results of r.find for the two configurations are
    // dereferenced without a check and rely on this loop having refused a missing key.
    for (const char *key : {"id", "number", "rabbit_mq_config", "config", "attributes", "tasks"})
        r.require(key);
    ConnectResponse c;
    c.id = r.string("id");
    c.number = r.integer("number");
    c.rabbitMqConfig = RabbitMQConfig::fromJson(*r.find("rabbit_mq_config"), r.pathOf("rabbit_mq_config"));
    c.config = TerminalConfig::fromJson(*r.find("config"), r.pathOf("config"));
    c.attributes = list(r, "attributes");
    c.tasks = list(r, "tasks");
    return c;
}

Json ConnectResponse::toJson() const
{
    return Json{{"id", id.toStdString()},   {"number", number},        {"rabbit_mq_config", rabbitMqConfig.toJson()},
                {"config", config.toJson()}, {"attributes", attributes}, {"tasks", tasks}};
}

Json ConnectResponse::toMaskedJson() const
{
    Json j = toJson();
    j["rabbit_mq_config"]["password"] = kMask;
    // The checks matter because operator[] on a mutable Json inserts missing keys: without them, a
    // terminal with no PIN would be shown with a masked one. "config" itself is always there, as
    // toJson writes it even when empty.
    if (j["config"].contains("data") && j["config"]["data"].contains("settings_pin"))
        j["config"]["data"]["settings_pin"] = kMask;
    return j;
}

Json TaskPayload::toJson() const
{
    return Json{{"terminal_id", terminalId.toStdString()}, {"device_name", deviceName.toStdString()}, {"component_key", componentKey.toStdString()}};
}

Json TaskData::toJson() const
{
    return Json{{"method", method.toStdString()}, {"relative_expiration", relativeExpiration}, {"payload", payload.toJson()}};
}

// payload and result are not in the required list and stay empty when absent. A payload must be an
// object, whereas a result may be any JSON value.
TaskResponse TaskResponse::fromJson(JsonValue json, const JsonPath &path)
{
    JsonObjectReader r(json, path);
    for (const char *key : {"id", "terminal_id", "component_key", "relative_expiration", "method", "status", "updated_at", "created_at"})
        r.require(key);
    TaskResponse t;
    t.id = r.string("id");
    t.terminalId = r.string("terminal_id");
    t.componentKey = r.string("component_key");
    t.relativeExpiration = r.integer("relative_expiration");
    t.method = r.string("method");
    if (const auto p = r.find("payload")) {
        if (!p->isObject())
            r.fail("payload", QStringLiteral("not an object"));
        t.payload = p->toJson();
    }
    t.status = r.integer("status");
    if (const auto res = r.find("result"))
        t.result = res->toJson();
    t.updatedAt = r.string("updated_at");
    t.createdAt = r.string("created_at");
    return t;
}

// Leaves out payload and result when unset, so fromJson reads the output back to the same state.
Json TaskResponse::toJson() const
{
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["terminal_id"] = terminalId.toStdString();
    j["component_key"] = componentKey.toStdString();
    j["relative_expiration"] = relativeExpiration;
    j["method"] = method.toStdString();
    if (payload)
        j["payload"] = *payload;
    j["status"] = status;
    if (result)
        j["result"] = *result;
    j["updated_at"] = updatedAt.toStdString();
    j["created_at"] = createdAt.toStdString();
    return j;
}

} // namespace gs
