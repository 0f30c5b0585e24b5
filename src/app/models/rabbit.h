#pragma once

#include "models/app_context.h"
#include "utils/clock.h"

#include <QString>
#include <optional>
#include <variant>

namespace gs {

// ISO 8601 date-time with or without a zone (no zone: local time), kept to
// the microsecond. Nothing when the text is not such a date-time.
std::optional<SystemTime> parseIsoDateTime(const QString &text);
QString isoDateTimeText(SystemTime time);

struct CreateTaskData {
    QString id;
    QString terminalId;
    QString componentKey;
    std::int64_t relativeExpiration = 0;
    QString method;
    AppContext payload;
    std::optional<SystemTime> createdAt;

    bool isGsUpdateContext() const { return method == QLatin1String("gs_update_context"); }
    static CreateTaskData fromJson(const Json &json, const JsonPath &path);
    Json toJson() const;
};

struct UpdateConfigData {
    QString terminalId;
    QString key;
    Json data;

    static UpdateConfigData fromJson(const Json &json, const JsonPath &path);
    Json toJson() const;
};

// The envelope of every broker message.
struct RabbitMessage {
    QString method;
    std::variant<CreateTaskData, UpdateConfigData, Json> data;

    bool isConfigUpdate() const { return method == QLatin1String("update_config"); }
    bool isGsUpdateContext() const;
    // Throws JsonDecodeError naming where the body could not be read.
    static RabbitMessage fromJson(const Json &json);
    static RabbitMessage fromBody(const QByteArray &body);
    Json toJson() const;
};

} // namespace gs
