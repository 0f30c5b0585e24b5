#pragma once

#include "rest/interceptor.h"

#include <functional>

namespace gs {

class ErrorReporter;

// The error-reporting client's HTTP integration: every finished call leaves
// a breadcrumb (method, URL without its query, status), so a later report
// shows the traffic that led to it. It never changes what passes through.
class HttpBreadcrumbInterceptor : public Interceptor {
public:
    // Leaves the crumbs with the reporter `reporter` gives, when it gives one.
    explicit HttpBreadcrumbInterceptor(std::function<ErrorReporter *()> reporter) : m_reporter(std::move(reporter)) {}

    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override;
    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override;

private:
    void addBreadcrumb(const HttpRequest &request, int statusCode, const QString &reason = {}) const;

    std::function<ErrorReporter *()> m_reporter;
};

} // namespace gs
