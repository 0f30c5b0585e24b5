/*
 * Reads and writes the brand's general settings as one JSON object. Plain strings go through a
 * shared key table, optional strings through a second one, and the two nested objects are handled
 * by their own classes. Both directions walk the same tables, so their keys stay in step.
 */
#include "general_config.h"

namespace gs {

namespace {

constexpr StringField<GeneralConfig> kGeneralStrings[] = {
    {"title", &GeneralConfig::title},
    {"slug", &GeneralConfig::slug},
    {"icon", &GeneralConfig::icon},
    {"icon_background_color", &GeneralConfig::iconBackgroundColor},
    {"appstore_app_id", &GeneralConfig::appstoreAppId},
    {"google_play_app_id", &GeneralConfig::googlePlayAppId},
    {"app_gallery_app_id", &GeneralConfig::appGalleryAppId},
    {"intercom_app_id", &GeneralConfig::intercomAppId},
    {"intercom_ios_api_key", &GeneralConfig::intercomIosApiKey},
    {"intercom_android_api_key", &GeneralConfig::intercomAndroidApiKey},
    {"deep_link_schema", &GeneralConfig::deepLinkSchema},
    {"vendor_version", &GeneralConfig::vendorVersion},
    {"miniapp_auth_url", &GeneralConfig::miniappAuthUrl},
};

// Kept apart from the plain strings because a plain QString member has no separate state for an
// absent key.
constexpr std::pair<const char *, std::optional<QString> GeneralConfig::*> kOptionalStrings[] = {
    {"google_services_config", &GeneralConfig::googleServicesConfig},
    {"google_service_info", &GeneralConfig::googleServiceInfo},
    {"agconnect_services", &GeneralConfig::agconnectServices},
};

} // namespace

GeneralConfig GeneralConfig::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    GeneralConfig c;
    readStringFields(r, c, kGeneralStrings);
    // A missing "config" becomes a default DesignConfig, so toJson writes that key in every case;
    // "firebase_config" below stays absent instead.
    c.designConfig = r.optionalObject<DesignConfig>("config", &DesignConfig::fromJson).value_or(DesignConfig());
    c.firebaseConfig = r.optionalObject<FirebaseConfig>("firebase_config", &FirebaseConfig::fromJson);
    for (const auto &[key, member] : kOptionalStrings)
        c.*member = r.optionalString(key);
    return c;
}

Json GeneralConfig::toJson() const
{
    Json out = Json::object();
    writeStringFields(out, *this, kGeneralStrings);
    out["config"] = designConfig.toJson();
    if (firebaseConfig)
        out["firebase_config"] = firebaseConfig->toJson();
    // Only strings that hold a value are written; an empty but present one still gets its key.
    for (const auto &[key, member] : kOptionalStrings)
        if (this->*member)
            out[key] = jsonString(*(this->*member));
    return out;
}

} // namespace gs
