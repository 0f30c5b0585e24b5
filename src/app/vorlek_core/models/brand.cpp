/*
 * Reads and writes a brand record with its nested design configuration. Reading demands an object
 * and lets the nested type decode its own part.
 */
#include "brand.h"

namespace gs {

Brand Brand::fromJson(const JsonNode &node)
{
    node.requireObject();
    Brand b;
    b.name = node.member("name").string();
    b.companyName = node.member("company_name").string();
    b.slug = node.member("slug").string();
    // A null config leaves designConfig at its default, and toJson then writes an object for it
    // rather than null.
    if (const JsonNode config = node.member("config"); !config.isNull())
        b.designConfig = DesignConfig::fromJson(config);
    return b;
}

Json Brand::toJson() const
{
    Json out = Json::object();
    out["name"] = jsonString(name);
    out["company_name"] = jsonString(companyName);
    out["slug"] = jsonString(slug);
    out["config"] = designConfig.toJson();
    return out;
}

} // namespace gs
