#pragma once

// What the REST clients share: where a service lives and how its answers
// are read.

#include "json_reader.h"
#include "rest/http_types.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace gs {

// A deployment setting by its key, read when a request leaves: a run's
// settings may be replaced while its clients live.
using SettingSource = std::function<std::optional<QString>(const QString &key)>;

// `base` (the deployment setting `settingKey`) joined with `encodedPath`
// (already percent-encoded; the base's own path is kept). Throws
// SettingsError naming the setting when it is empty or not a URL.
QUrl serviceUrl(const QString &settingKey, QString base, const QString &encodedPath);

// Reads a 2xx answer as T. An answer that is not JSON, or not of T's shape,
// throws ResponseDecodeError (naming the JSON path, never a value), which
// the pipeline treats like a call without an answer.
template<class T>
T decodeResponse(const HttpResponse &response)
{
    const QByteArray &body = response.body;
    const auto json = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    const QString where = response.request.method + QLatin1Char(' ') + response.request.url.toString(QUrl::RemoveQuery);
    if (json.is_discarded())
        throw ResponseDecodeError(where + QStringLiteral(": the answer is not JSON"));
    try {
        return T::fromJson(json);
    } catch (const JsonDecodeError &e) {
        throw ResponseDecodeError(where + QStringLiteral(": ") + e.toString());
    }
}

} // namespace gs
