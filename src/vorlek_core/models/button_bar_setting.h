#pragma once

#include "json_serializable/json_serializable_model.h"

#include <optional>

namespace gs {

// A button of the brand's other applications; carried.
class ButtonBarSetting : public JsonSerializableModel {
public:
    QString link;
    std::optional<Json> labels;

    static ButtonBarSetting fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("ButtonBarSetting"); }
};

} // namespace gs
