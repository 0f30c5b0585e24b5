#pragma once

#include "json_serializable/json_serializable_model.h"

#include <cstdint>

namespace gs {

// A tab of the brand's other applications; carried.
class TapBarSetting : public JsonSerializableModel {
public:
    QString deeplink;
    QString icon;
    QString icon_active;
    std::int64_t order = 0;

    static TapBarSetting fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("TapBarSetting"); }
};

} // namespace gs
