/*
 * Reads a localization with its design config, domains and brands from JSON and writes it back
 * under the same keys. Reading ends by putting the server URL into the form that path joining
 * relies on, using copyWith to change that one member.
 */
#include "localization.h"

namespace gs {

Localization Localization::fromJson(const JsonNode &node)
{
    node.requireObject();
    Localization l;
    l.name = node.member("name").string();
    l.serverUrl = node.member("server_url").string();
    // A null config or domain list leaves the member at its default instead of being parsed.
    if (const JsonNode config = node.member("config"); !config.isNull())
        l.designConfig = DesignConfig::fromJson(config);
    if (const JsonNode domains = node.member("associated_domains"); !domains.isNull())
        l.associatedDomains = readStringList(domains);
    l.brands = node.member("brands").optArrayOf(&Brand::fromJson).value_or(std::vector<Brand>{});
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

Localization Localization::copyWith(std::optional<QString> name, std::optional<QString> serverUrl) const
{
    Localization copy = *this;
    // nullopt keeps the current value, while an empty string that is passed in does replace it.
    if (name)
        copy.name = std::move(*name);
    if (serverUrl)
        copy.serverUrl = std::move(*serverUrl);
    return copy;
}

} // namespace gs
