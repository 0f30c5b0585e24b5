#pragma once

#include "general_config.h"
#include "localization.h"

#include <optional>
#include <vector>

namespace gs {

// The brand's description of the application: general settings,
// localizations and text overrides, as one JSON document.
class BuildConfig : public JsonSerializableModel {
public:
    GeneralConfig generalConfig;
    std::vector<Localization> localizations;
    // Text key to override: the text itself, or an object whose "ru" holds it.
    Json textsModel = Json::object();

    // Throws JsonDecodeError naming the path of the bad value (JsonFormatError
    // for a colour that is not hexadecimal).
    static BuildConfig fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("BuildConfig"); }

    // The brand's text for a text key, or nothing. An empty text is returned
    // as empty. A value of another shape is logged as a configuration error
    // and gives nothing, so the built-in text is shown.
    std::optional<QString> getTranslate(const QString &key) const;
};

} // namespace gs
