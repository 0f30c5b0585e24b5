/*
 * Reads and writes the build configuration and looks up its text overrides. The overrides are kept
 * as raw JSON and each is checked only when getTranslate() asks for it, so one bad text does not
 * reject the whole document.
 */
#include "build_config.h"

#include "logger/logger.h"

namespace gs {

namespace {

// The display's language code.
constexpr const char *kBuildLanguageCode = "ru";

} // namespace

BuildConfig BuildConfig::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    BuildConfig c;
    c.generalConfig = r.optionalObject<GeneralConfig>("general_config", &GeneralConfig::fromJson).value_or(GeneralConfig());
    c.localizations = r.objects<Localization>("localizations", &Localization::fromJson);
    if (const auto texts = r.find("texts_model")) {
        // Only the outer shape is checked here; without the key, textsModel keeps its empty
        // object.
        if (!texts->isObject())
            r.fail("texts_model", QStringLiteral("not an object"));
        c.textsModel = texts->toJson();
    }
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

std::optional<QString> BuildConfig::getTranslate(const QString &key) const
{
    const std::string name = key.toStdString();
    const auto it = textsModel.find(name);
    if (it == textsModel.end() || it->is_null())
        return std::nullopt;
    // Rebuilds the value's place in the document, because the log message needs it and fromJson()
    // is long finished.
    const JsonPath document;
    const JsonPath texts = document.key("texts_model");
    const JsonPath at = texts.key(name.c_str());
    try {
        // Both {"title": {"ru": "Menu"}} and {"title": "Menu"} give "Menu" for the key "title".
        if (it->is_object())
            return JsonObjectReader(*it, at).optionalString(kBuildLanguageCode);
        // Thrown only to reach the handler below, which logs it like the reader's own errors.
        if (!it->is_string())
            throw JsonDecodeError(at.toString(), QStringLiteral("neither a text nor an object"));
        return qStringOf(it->get_ref<const std::string &>());
    } catch (const JsonDecodeError &e) {
        logE(QStringLiteral("texts_model override ignored key[%1]").arg(key), e.toString());
        return std::nullopt;
    }
}

} // namespace gs
