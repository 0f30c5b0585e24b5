/*
 * Reads and writes one market's settings, handing the design part and each brand to their own
 * classes. Reading also normalises the server URL, through copyWith, so that paths can be appended
 * to it directly.
 */
#include "localization.h"

namespace gs {

Localization Localization::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    Localization l;
    l.name = r.string("name");
    // A value ending in "/api" becomes "/api/" below, and an empty one becomes "/".
    l.serverUrl = r.string("server_url");
    l.designConfig = r.optionalObject<DesignConfig>("config", &DesignConfig::fromJson).value_or(DesignConfig());
    l.associatedDomains = r.strings("associated_domains");
    l.brands = r.objects<Brand>("brands", &Brand::fromJson);
    // Paths are appended to the server URL, so it always ends with "/".
    if (!l.serverUrl.endsWith(QLatin1Char('/')))
        return l.copyWith(std::nullopt, l.serverUrl + QLatin1Char('/'));
    return l;
}

Json Localization::toJson() const
{
    Json out = Json::object();
    out["name"] = jsonString(name);
    out["server_url"] = jsonString(serverUrl);
    out["config"] = designConfig.toJson();
    out["associated_domains"] = jsonStringList(associatedDomains);
    out["brands"] = jsonArrayOf(brands, [](const Brand &b) { return b.toJson(); });
    return out;
}

// An argument left as nullopt keeps the current value, while a present empty string replaces it.
Localization Localization::copyWith(std::optional<QString> name, std::optional<QString> serverUrl) const
{
    Localization copy = *this;
    if (name)
        copy.name = std::move(*name);
    if (serverUrl)
        copy.serverUrl = std::move(*serverUrl);
    return copy;
}

} // namespace gs
