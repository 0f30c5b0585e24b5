#pragma once

#include "brand.h"

#include <optional>
#include <vector>

namespace gs {

// One market of the brand: its server, design overrides and brands.
class Localization : public JsonSerializableModel {
public:
    QString name;
    // Ends with "/" once read through fromJson; the plain default is "".
    QString serverUrl;
    DesignConfig designConfig;
    QStringList associatedDomains;
    std::vector<Brand> brands;

    static Localization fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("Localization"); }

    Localization copyWith(std::optional<QString> name = std::nullopt, std::optional<QString> serverUrl = std::nullopt) const;
};

} // namespace gs
