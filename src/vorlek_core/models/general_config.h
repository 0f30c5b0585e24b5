#pragma once

#include "design_config.h"
#include "firebase_config.h"

#include <optional>

namespace gs {

// The brand's general settings. The display uses only `designConfig`; the
// rest belongs to the brand's other applications and is carried.
class GeneralConfig : public JsonSerializableModel {
public:
    QString title;
    QString slug;
    QString icon;
    QString iconBackgroundColor;
    QString appstoreAppId;
    QString googlePlayAppId;
    QString appGalleryAppId;
    QString intercomAppId;
    QString intercomIosApiKey;
    QString intercomAndroidApiKey;
    QString deepLinkSchema;
    QString vendorVersion;
    QString miniappAuthUrl;
    DesignConfig designConfig;
    std::optional<FirebaseConfig> firebaseConfig;
    std::optional<QString> googleServicesConfig;
    std::optional<QString> googleServiceInfo;
    std::optional<QString> agconnectServices;

    static GeneralConfig fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("GeneralConfig"); }
};

} // namespace gs
