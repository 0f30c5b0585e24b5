#pragma once

#include "app_error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

namespace gs {

using Json = nlohmann::ordered_json;
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
// A form body keeps its fields in the order they were given.
using FormFields = QList<QPair<QString, QString>>;

struct HttpRequest {
    QString method = QStringLiteral("GET");
    QUrl url;
    HttpHeaders headers;
    std::optional<Json> jsonBody;
    std::optional<FormFields> formBody;
    std::optional<QByteArray> rawBody;
    // Per-request values for interceptors (e.g. "withToken").
    QVariantMap extra;

    QByteArray header(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    QByteArray encodedBody() const;
    QByteArray contentType() const;
    bool hasBody() const { return jsonBody || formBody || rawBody; }
};

struct HttpResponse {
    HttpRequest request;
    int statusCode = 0;
    QString reasonPhrase;
    HttpHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    // The body as JSON when it parses, else as a JSON text of the body.
    Json data() const;
    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

// A failed HTTP call: no answer (time-out, refused connection, transport
// error), or an answer with an error status (then `response` is set).
class HttpFailure : public AppError {
public:
    enum class Kind { ConnectionTimeout, ConnectionError, Transport, BadResponse, Cancelled };

    HttpFailure(Kind kind, HttpRequest request, QString message, std::optional<HttpResponse> response = {});

    Kind kind() const { return m_kind; }
    const HttpRequest &request() const { return m_request; }
    const std::optional<HttpResponse> &response() const { return m_response; }
    QString message() const { return m_message; }
    static QString kindName(Kind kind);
    // "HttpFailure [badResponse]: message"
    QString toString() const override;

private:
    Kind m_kind;
    HttpRequest m_request;
    std::optional<HttpResponse> m_response;
};

// A response that arrived but could not be read as the expected type. It is
// treated like a call without an answer, never as a success.
class ResponseDecodeError : public AppError {
public:
    using AppError::AppError;
};

using HttpOutcome = std::variant<HttpResponse, HttpFailure>;

// The text form of a JSON value as log lines show it: texts bare, lists as
// "[a, b]", objects as "{key: value, ...}".
QString jsonTextForm(const Json &value);

} // namespace gs
