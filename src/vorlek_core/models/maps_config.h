#pragma once

#include "json_serializable/json_serializable_model.h"

namespace gs {

// Map settings of the brand's other applications; carried unchanged.
class MapsConfig : public JsonSerializableModel {
public:
    QString map_service;
    QString homescreen_map;
    QString map_style;
    QString api_key;
    QString yandex_web_api_key;

    static MapsConfig fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("MapsConfig"); }
};

} // namespace gs
