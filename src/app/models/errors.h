#pragma once

#include "app_error.h"

#include <optional>

namespace gs {

// A failed request that carried no error object at all.
class ApiUnknownError : public AppError {
public:
    explicit ApiUnknownError(QString message) : AppError(std::move(message)) {}
    QString message() const { return m_message; }
    QString toString() const override { return QStringLiteral("Unknown error: ") + m_message; }
};

} // namespace gs

namespace gs {

// A subscribe task that the POS plug-in answered with a status other than success.
class FailedSubscribeError : public AppError {
public:
    explicit FailedSubscribeError(std::optional<QString> message) : AppError(message.value_or(QString())), m_text(std::move(message)) {}
    std::optional<QString> message() const { return m_text; }
    QString toString() const override
    {
        return m_text ? QStringLiteral("FailedSubscribeError: ") + *m_text : QStringLiteral("FailedSubscribeError");
    }

private:
    std::optional<QString> m_text;
};

} // namespace gs
