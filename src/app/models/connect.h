/*
 * Holds the messages exchanged when the display connects to a terminal and sends it tasks. The
 * types that are sent only have toJson, while those received have fromJson as well. Optional
 * members mark keys that may be missing, and each is written back only if it was set.
 */
#pragma once

#include "json_reader.h"
#include "models/rabbit_mq_config.h"

#include <QString>
#include <optional>
#include <vector>

namespace gs {

using Json = nlohmann::ordered_json;

struct Attribute {
    QString key;
    QString value;
    Json toJson() const { return Json{{"key", key.toStdString()}, {"value", value.toStdString()}}; }
};

struct ConnectData {
    std::vector<Attribute> attributes;
    Json toJson() const;
};

// An empty optional means the terminal sent no such setting, which differs from 0 or an empty
// text.
struct TerminalConfigData {
    std::optional<std::int64_t> sessionTimeoutMinutes;
    std::optional<QString> settingsPin;
    static TerminalConfigData fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
};

struct TerminalConfig {
    std::optional<TerminalConfigData> data;
    static TerminalConfig fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
};

// The terminal's answer to connect; persisted as read (sealed at rest).
struct ConnectResponse {
    QString id;
    std::int64_t number = 0;
    RabbitMQConfig rabbitMqConfig;
    TerminalConfig config;
    // An array from the start, since a default Json is null and fromJson refuses anything but an
    // array here.
    Json attributes = Json::array();
    Json tasks = Json::array();

    static ConnectResponse fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    // The JSON with the broker password and the settings PIN masked.
    Json toMaskedJson() const;
};

struct TaskPayload {
    QString terminalId;
    QString deviceName;
    QString componentKey;
    Json toJson() const;
};

// The defaults already describe a subscribe task, leaving the payload to be filled in.
struct TaskData {
    QString method = QStringLiteral("guest_screen_subscribe");
    std::int64_t relativeExpiration = 60;
    TaskPayload payload;
    Json toJson() const;
};

struct TaskResponse {
    QString id;
    QString terminalId;
    QString componentKey;
    std::int64_t relativeExpiration = 0;
    QString method;
    std::optional<Json> payload;
    std::int64_t status = 0;
    std::optional<Json> result;
    QString updatedAt;
    QString createdAt;

    // Success is exactly 3; the default 0 of an unread response does not count.
    bool isSuccess() const { return status == 3; }
    static TaskResponse fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
};

} // namespace gs
