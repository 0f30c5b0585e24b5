#pragma once

#include "api/request.h"
#include "models/errors.h"

namespace gs {

// Raised for an operation whose request the user cancelled through the
// progress overlay: a cancelled request runs none of its callbacks, so the
// waiting service ends with this instead.
class RequestCancelledError : public AppError {
public:
    RequestCancelledError() : AppError(QStringLiteral("Was Skip")) {}
};

// Throws the error a failed request ended with: its request exception, else
// its network error, else its unhandled error, else an ApiUnknownError with
// `fallbackText`.
template<class T>
[[noreturn]] void throwRequestFailure(const ResponseDetails<T> &details, const QString &fallbackText)
{
    if (details.requestException)
        throw *details.requestException;
    for (const auto *object : {&details.networkError, &details.error}) {
        if (!*object)
            continue;
        if ((*object)->error)
            std::rethrow_exception((*object)->error);
        throw AppError((*object)->text);
    }
    throw ApiUnknownError(fallbackText);
}

// Sends `request` and yields its data, or fails as throwRequestFailure says.
// The services that run their back-end calls through the pipeline await this
// rather than wiring their own success and failure callbacks.
template<class T>
QCoro::Task<T> sendForResult(std::shared_ptr<Request<T>> request, QString fallbackText)
{
    const ResponseDetails<T> details = co_await request->send();
    if (request->isSkipped())
        throw RequestCancelledError();
    if (!details.isErrorResponse && details.data)
        co_return *details.data;
    throwRequestFailure(details, fallbackText);
}

} // namespace gs
