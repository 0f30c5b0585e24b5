/*
 * Reads a brand from JSON and writes it back.
 */
#include "brand.h"

namespace gs {

Brand Brand::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    Brand b;
    b.name = r.string("name");
    b.companyName = r.string("company_name");
    b.slug = r.string("slug");
    // When there is no "config" to read, the brand gets a default DesignConfig, and toJson() still
    // writes that key.
    b.designConfig = r.optionalObject<DesignConfig>("config", &DesignConfig::fromJson).value_or(DesignConfig());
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
