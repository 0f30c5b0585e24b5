/*
 * Converts three identifier strings to and from a JSON object, with one table of keys and members
 * serving both directions.
 */
#include "firebase_config.h"

namespace gs {

namespace {

// A row added here is read and written at once; neither method names a key itself.
constexpr StringField<FirebaseConfig> kFirebaseConfigFields[] = {
    {"android_package_name", &FirebaseConfig::android_package_name},
    {"ios_app_id", &FirebaseConfig::ios_app_id},
    {"ios_bundle_id", &FirebaseConfig::ios_bundle_id},
};

} // namespace

FirebaseConfig FirebaseConfig::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    FirebaseConfig c;
    readStringFields(r, c, kFirebaseConfigFields);
    return c;
}

Json FirebaseConfig::toJson() const
{
    Json out = Json::object();
    writeStringFields(out, *this, kFirebaseConfigFields);
    return out;
}

} // namespace gs
