#pragma once

#include "http_types.h"

#include <QCoro/QCoroTask>

namespace gs {

// Sees every request, response and failure of a client, in chain order, and
// may change, delay, repeat or pass them on.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual QCoro::Task<HttpRequest> onRequest(HttpRequest request) { co_return request; }
    virtual QCoro::Task<HttpResponse> onResponse(HttpResponse response) { co_return response; }
    // Return a response to resolve the failure (the rest of the error chain is
    // skipped), or the failure (possibly another one) to pass it on.
    virtual QCoro::Task<HttpOutcome> onError(HttpFailure failure) { co_return HttpOutcome(std::move(failure)); }
};

} // namespace gs
