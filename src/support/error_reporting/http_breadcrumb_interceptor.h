#pragma once

#include "rest/interceptor.h"

namespace gs {

// The error-reporting client's HTTP integration: every finished call leaves
// a breadcrumb (method, URL without its query, status), so a later report
// shows the traffic that led to it. It never changes what passes through.
class HttpBreadcrumbInterceptor : public Interceptor {
public:
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override;
    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override;

    static void addBreadcrumb(const HttpRequest &request, int statusCode, const QString &reason = {});
};

} // namespace gs
