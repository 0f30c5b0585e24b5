/*
 * Converts the map settings to and from a JSON object, with one table of keys and members serving
 * both directions.
 */
#include "maps_config.h"

namespace gs {

namespace {

// The values are carried as plain strings; nothing here checks them against a list of known ones.
constexpr StringField<MapsConfig> kMapsConfigFields[] = {
    {"map_service", &MapsConfig::map_service},
    {"homescreen_map", &MapsConfig::homescreen_map},
    {"map_style", &MapsConfig::map_style},
    {"api_key", &MapsConfig::api_key},
    {"yandex_web_api_key", &MapsConfig::yandex_web_api_key},
};

} // namespace

MapsConfig MapsConfig::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    MapsConfig c;
    readStringFields(r, c, kMapsConfigFields);
    return c;
}

Json MapsConfig::toJson() const
{
    Json out = Json::object();
    writeStringFields(out, *this, kMapsConfigFields);
    return out;
}

} // namespace gs
