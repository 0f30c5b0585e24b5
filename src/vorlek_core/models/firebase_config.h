#pragma once

#include "json_serializable/json_serializable_model.h"

namespace gs {

// Push-messaging identifiers of the brand's other applications; carried.
class FirebaseConfig : public JsonSerializableModel {
public:
    QString android_package_name;
    QString ios_app_id;
    QString ios_bundle_id;

    static FirebaseConfig fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("FirebaseConfig"); }
};

} // namespace gs
