/*
 * Reads and writes the build configuration and looks up text overrides in it. The overrides are
 * kept as raw JSON and are interpreted only when a key is asked for, so one malformed text does
 * not fail the whole configuration.
 */
#include "build_config.h"

#include "logger/logger.h"

namespace gs {

namespace {

// The display's language code.
constexpr const char *kLanguageCode = "ru";

} // namespace

BuildConfig BuildConfig::fromJson(const JsonNode &node)
{
    node.requireObject();
    BuildConfig c;
    if (const JsonNode general = node.member("general_config"); !general.isNull())
        c.generalConfig = GeneralConfig::fromJson(general);
    // A null list becomes an empty one, so toJson writes an empty array for it.
    c.localizations = node.member("localizations").optArrayOf(&Localization::fromJson).value_or(std::vector<Localization>{});
    if (const auto texts = node.member("texts_model").optObject())
        c.textsModel = texts->json();
    return c;
}

Json BuildConfig::toJson() const
{
    Json out = Json::object();
    out["general_config"] = generalConfig.toJson();
    out["localizations"] = jsonArrayOf(localizations, [](const Localization &l) { return l.toJson(); });
    out["texts_model"] = textsModel;
    return out;
}

// An override is either a plain string, used as it is, or an object of texts by language, read
// under "ru". An absent or null entry gives nothing without a log line.
std::optional<QString> BuildConfig::getTranslate(const QString &key) const
{
    const std::string name = key.toStdString();
    const auto it = textsModel.find(name);
    if (it == textsModel.end() || it->is_null())
        return std::nullopt;
    // The path is rebuilt by hand so that a logged error names the offending key, as in
    // "$.texts_model.title".
    const JsonNode value(*it, "$.texts_model." + name);
    try {
        if (value.json().is_object())
            return value.member(kLanguageCode).optString();
        return value.requireString();
    } catch (const JsonReadError &e) {
        logE(QStringLiteral("texts_model override ignored key[%1]").arg(key), e.toString());
        return std::nullopt;
    }
}

} // namespace gs
