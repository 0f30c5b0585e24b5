#pragma once

#include "json_serializable/json_serializable_model.h"

namespace gs {

// A category's opening hours in the brand's other applications; carried.
class TimeInterval : public JsonSerializableModel {
public:
    QString from;
    QString to;

    static TimeInterval fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("TimeInterval"); }
};

} // namespace gs
