/*
 * Reads and writes the questionnaire through a single table of JSON keys and member pointers, so
 * both directions handle the same keys.
 */
#include "design_config_questionnaire.h"

namespace gs {

namespace {

// A new field needs a row here; without one it would be neither read nor written.
constexpr std::pair<const char *, std::optional<Json> DesignConfigQuestionnaire::*> kFields[] = {
    {"sex", &DesignConfigQuestionnaire::sex},
    {"email", &DesignConfigQuestionnaire::email},
    {"last_name", &DesignConfigQuestionnaire::last_name},
    {"birth_date", &DesignConfigQuestionnaire::birth_date},
    {"first_name", &DesignConfigQuestionnaire::first_name},
};

} // namespace

DesignConfigQuestionnaire DesignConfigQuestionnaire::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    DesignConfigQuestionnaire q;
    for (const auto &[key, field] : kFields)
        q.*field = r.any(key);
    return q;
}

Json DesignConfigQuestionnaire::toJson() const
{
    Json out = Json::object();
    // Unset fields are skipped, so a questionnaire without values yields {}.
    for (const auto &[key, field] : kFields)
        if (this->*field)
            out[key] = *(this->*field);
    return out;
}

} // namespace gs
