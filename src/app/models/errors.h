#pragma once

#include "app_error.h"

namespace gs {

// A failed request that carried no error object at all.
class ApiUnknownError : public AppError {
public:
    explicit ApiUnknownError(QString message) : AppError(std::move(message)) {}
    QString message() const { return m_message; }
    QString toString() const override { return QStringLiteral("Unknown error: ") + m_message; }
};

} // namespace gs
