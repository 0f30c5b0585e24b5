#pragma once

#include "design_config.h"

namespace gs {

// One brand of a localization, with its own design overrides.
class Brand : public JsonSerializableModel {
public:
    QString name;
    QString companyName;
    QString slug;
    DesignConfig designConfig;

    static Brand fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("Brand"); }
};

} // namespace gs
