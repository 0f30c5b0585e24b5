/*
 * Gives requests, responses and failures their shared behaviour: header lookup, body encoding and
 * decoding, and text for logs. A request can hold several body forms; encoding and content type
 * both test JSON, then form, then raw, so the two agree unless a header overrides the type.
 * Nothing is cached, so each call works from the current fields.
 */
#include "http_types.h"

#include "input_limits.h"

#include <QUrlQuery>

namespace gs {

namespace {

QByteArray findHeader(const HttpHeaders &headers, const QByteArray &name)
{
    // The first match wins, and a missing header gives the same empty result as one with an empty
    // value.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

} // namespace

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the value changes; the entry keeps its place and the spelling of its name.
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray &name)
{
    // Unlike setHeader(), which stops at the first match, this drops every entry of that name.
    headers.removeIf([&name](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray HttpRequest::encodedBody() const
{
    if (jsonBody)
        return QByteArray::fromStdString(jsonBody->dump());
    if (formBody) {
        QUrlQuery query;
        // Encoding before QUrlQuery sees the text keeps separators inside a value from splitting
        // it: field "a b" with value "c&d" becomes "a%20b=c%26d".
        for (const auto &f : *formBody)
            query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(f.first)), QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
        return query.toString(QUrl::FullyEncoded).toLatin1();
    }
    if (rawBody)
        return *rawBody;
    return {};
}

QByteArray HttpRequest::contentType() const
{
    const QByteArray explicitType = header("content-type");
    // An empty content-type header counts as unset, so the body form decides.
    if (!explicitType.isEmpty())
        return explicitType;
    if (jsonBody)
        return "application/json";
    if (formBody)
        return "application/x-www-form-urlencoded";
    return {};
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

Json HttpResponse::data() const
{
    // An empty body becomes JSON null, not an empty string.
    if (body.isEmpty())
        return Json();
    // An answer nested deeper than any of our peers' reads as text, which
    // every decoder refuses as the wrong type.
    Json parsed = parseBoundedJson(body);
    if (!parsed.is_discarded())
        return parsed;
    return Json(body.toStdString());
}

HttpFailure::HttpFailure(Kind kind, HttpRequest request, QString message, std::optional<HttpResponse> response)
    : AppError(std::move(message)), m_kind(kind), m_request(std::move(request)), m_response(std::move(response))
{
}

QString HttpFailure::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionTimeout: return QStringLiteral("connectionTimeout");
    case Kind::ConnectionError: return QStringLiteral("connectionError");
    // Shares its text with the fallback below, so the name cannot be mapped back to a kind.
    case Kind::Transport: return QStringLiteral("unknown");
    case Kind::BadResponse: return QStringLiteral("badResponse");
    case Kind::Cancelled: return QStringLiteral("cancel");
    }
    return QStringLiteral("unknown");
}

QString HttpFailure::toString() const
{
    return QStringLiteral("HttpFailure [%1]: %2").arg(kindName(m_kind), m_message);
}

// Recurses through lists and objects; {"a":[1,"x"],"b":null} gives "{a: [1, x], b: null}". Without
// quotes, the string "1" and the number 1 look alike.
QString jsonTextForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_array()) {
        QStringList parts;
        for (const auto &v : value)
            parts << jsonTextForm(v);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.is_object()) {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + jsonTextForm(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return QString::fromStdString(value.dump());
}

} // namespace gs
