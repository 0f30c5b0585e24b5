#pragma once

#include "json_serializable/json_serializable_model.h"

#include <optional>

namespace gs {

// Which sign-up fields the brand's other applications ask for; carried.
class DesignConfigQuestionnaire : public JsonSerializableModel {
public:
    std::optional<Json> sex;
    std::optional<Json> email;
    std::optional<Json> last_name;
    std::optional<Json> birth_date;
    std::optional<Json> first_name;

    static DesignConfigQuestionnaire fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("DesignConfigQuestionnaire"); }
};

} // namespace gs
