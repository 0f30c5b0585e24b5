#pragma once

#include "http_types.h"

#include <exception>
#include <optional>

namespace gs {

// An API failure mapped from an error response.
class RequestException : public AppError {
public:
    RequestException(HttpResponse response, QString displayText, std::optional<QString> key)
        : AppError(displayText), m_response(std::move(response)), m_displayText(std::move(displayText)), m_key(std::move(key))
    {
    }
    const HttpResponse &response() const { return m_response; }
    const QString &displayText() const { return m_displayText; }
    const std::optional<QString> &key() const { return m_key; }
    QString toString() const override
    {
        return QStringLiteral("RequestException displayText[%1] key[%2]").arg(m_displayText, m_key.value_or(QStringLiteral("null")));
    }

private:
    HttpResponse m_response;
    QString m_displayText;
    std::optional<QString> m_key;
};

class RequestExceptionMapperBase {
public:
    virtual ~RequestExceptionMapperBase() = default;
    // May throw when the body has an unexpected shape.
    virtual RequestException instanceException(const HttpResponse &response) const = 0;
};

// Anything a request can fail with, kept with its text form.
struct ErrorObject {
    std::exception_ptr error;
    QString text;
    QString typeName;

    static ErrorObject of(std::exception_ptr e);
    static ErrorObject ofText(const QString &text);
    QString toString() const { return text; }
    // True for our own error objects, which carry the trace of where they were raised.
    bool isErrorObject() const;
};

} // namespace gs
