/*
 * Builds a RequestException from a response by reading its body twice: once for the key, once for
 * the text to display.
 */
#include "request_exception_mapper.h"

#include "request_texts.h"

namespace gs {

RequestException RequestExceptionMapper::instanceException(const HttpResponse &response) const
{
    // An empty body is "no body"; a text body that is JSON is read as JSON.
    std::optional<Json> body;
    if (!response.body.isEmpty())
        body = response.data();

    std::optional<QString> key;
    if (body) {
        // A null error_code leaves the key unset. An object without that field is used whole:
        // {"detail":"Gone"} goes through jsonTextForm and becomes the key.
        if (body->is_object() && body->contains("error_code")) {
            const Json &code = (*body)["error_code"];
            if (code.is_string())
                key = QString::fromStdString(code.get<std::string>());
            else if (!code.is_null())
                throw ResponseShapeError(QStringLiteral("error_code is not a text: %1").arg(QString::fromStdString(code.dump())));
        } else {
            key = body->is_string() ? QString::fromStdString(body->get<std::string>()) : jsonTextForm(*body);
        }
    }

    QString displayText = RequestTexts::errorUnknown();
    if (body && body->is_object()) {
        // A field counts only if it is a string with more than white space: {"error":"
        // ","detail":"Gone"} shows "Gone", and with neither field usable the text stays
        // errorUnknown.
        auto usable = [&body](const char *name) -> std::optional<QString> {
            const auto it = body->find(name);
            if (it == body->end() || !it->is_string())
                return std::nullopt;
            const QString text = QString::fromStdString(it->get<std::string>());
            if (text.trimmed().isEmpty())
                return std::nullopt;
            return text;
        };
        if (auto error = usable("error"))
            displayText = *error;
        else if (auto detail = usable("detail"))
            displayText = *detail;
    }
    return RequestException(response, displayText, key);
}

} // namespace gs
