/*
 * Records a finished HTTP call, answered or failed, as a breadcrumb on the error reporter and
 * hands the response or failure on unchanged. Both hooks share one helper, which asks for the
 * reporter anew at every call, so a call made while there is none leaves no trace.
 */
#include "http_breadcrumb_interceptor.h"

#include "error_reporter.h"

namespace gs {

void HttpBreadcrumbInterceptor::addBreadcrumb(const HttpRequest &request, int statusCode, const QString &reason) const
{
    try {
        ErrorReporter *reporter = m_reporter ? m_reporter() : nullptr;
        if (!reporter)
            return;
        // The query may carry values that are nobody's business in a report.
        const QString url = request.url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::FullyEncoded);
        nlohmann::ordered_json data = {{"method", request.method.toStdString()}, {"url", url.toStdString()}};
        // Zero means that no response came, so the key is left out.
        if (statusCode > 0)
            data["status_code"] = statusCode;
        if (!reason.isEmpty())
            data["reason"] = reason.toStdString();
        reporter->addBreadcrumb(QStringLiteral("http"), request.method + QLatin1Char(' ') + url, data);
    } catch (...) {
    }
}

QCoro::Task<HttpResponse> HttpBreadcrumbInterceptor::onResponse(HttpResponse response)
{
    addBreadcrumb(response.request, response.statusCode);
    co_return response;
}

QCoro::Task<HttpOutcome> HttpBreadcrumbInterceptor::onError(HttpFailure failure)
{
    // A failure with a response is told by its status, e.g. 404 and no reason; its kind is named
    // only without one.
    addBreadcrumb(failure.request(), failure.response() ? failure.response()->statusCode : 0,
                  failure.response() ? QString() : HttpFailure::kindName(failure.kind()));
    co_return HttpOutcome(std::move(failure));
}

} // namespace gs
