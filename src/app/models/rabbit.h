#pragma once

#include "models/app_context.h"
#include "utils/clock.h"

#include <QString>
#include <optional>
#include <variant>

namespace gs {

// A date-time read from a message, to the microsecond. Its range (about
// ±292,000 years) holds every date the text form can carry, years 0001 to
// 9999, so differences and comparisons on it are exact; SystemTime counts
// nanoseconds and overflows before 1678 and after 2262.
using MessageTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

inline MessageTime toMessageTime(SystemTime time)
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(time);
}

// ISO 8601 date-time with or without a zone (no zone: local time), kept to
// the microsecond. Nothing when the text is not such a date-time.
std::optional<MessageTime> parseIsoDateTime(const QString &text);
QString isoDateTimeText(MessageTime time);

struct CreateTaskData {
    QString id;
    QString terminalId;
    QString componentKey;
    std::int64_t relativeExpiration = 0;
    QString method;
    AppContext payload;
    std::optional<MessageTime> createdAt;

    bool isGsUpdateContext() const { return method == QLatin1String("gs_update_context"); }
    static CreateTaskData fromJson(JsonValue json, const JsonPath &path);
    Json toJson() const;
};

struct UpdateConfigData {
    QString terminalId;
    QString key;
    Json data;

    static UpdateConfigData fromJson(JsonValue json, const JsonPath &path);
    Json toJson() const;
};

// The envelope of every broker message.
struct RabbitMessage {
    QString method;
    std::variant<CreateTaskData, UpdateConfigData, Json> data;

    bool isConfigUpdate() const { return method == QLatin1String("update_config"); }
    bool isGsUpdateContext() const;
    // Throws JsonDecodeError naming where the body could not be read.
    static RabbitMessage fromJson(JsonValue json);
    static RabbitMessage fromBody(const QByteArray &body);
    Json toJson() const;
};

} // namespace gs
