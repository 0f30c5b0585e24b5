/*
 * Turns a failed HTTP call into an error report and then passes the same failure on unchanged. A
 * failure with a response becomes a structured event with request, response and tags; one without
 * is captured as a plain exception. The reporter is looked up at each failure, and nothing is
 * built when it is absent or disabled.
 */
#include "failed_request_interceptor.h"

#include "error_reporting/error_reporter.h"
#include "rest/compact_log_interceptor.h"
#include "rest/mask.h"

#include <QUrlQuery>

namespace gs {

using OJson = nlohmann::ordered_json;

// Sizes count UTF-16 units of the text, not bytes. Small lets 4000 through and stops at 4001;
// Medium does the same at 10000 and 10001. A body over the limit is left out whole, not cut.
bool FailedRequestInterceptor::allows(MaxBodySize limit, const QString &body)
{
    switch (limit) {
    case MaxBodySize::Never: return false;
    case MaxBodySize::Small: return body.size() < 4001;
    case MaxBodySize::Medium: return body.size() < 10001;
    case MaxBodySize::Always: return true;
    }
    return false;
}

QCoro::Task<HttpOutcome> FailedRequestInterceptor::onError(HttpFailure failure)
{
    // Must come before the move below, which hands the failure's contents to the outcome.
    report(failure);
    co_return HttpOutcome(std::move(failure));
}

namespace {

// Masks the body before turning it into text. A null body gives an empty string, which makes
// buildEvent leave out the response data.
QString responseBodyText(const HttpResponse &response)
{
    const Json data = maskJson(response.data());
    if (data.is_null())
        return {};
    return data.is_object() ? QString::fromStdString(data.dump()) : jsonTextForm(data);
}

} // namespace

// Needs a failure that has a response, since the pointer is dereferenced unchecked; report() tests
// this before calling.
OJson FailedRequestInterceptor::buildEvent(const HttpFailure &failure) const
{
    const HttpRequest &request = failure.request();
    const HttpResponse &response = *failure.response();
    const QString uri = request.url.toString(QUrl::FullyEncoded);

    OJson req = OJson::object();
    // The query goes into its own field: "/a?x=1" gives a url ending in "/a" and the query_string
    // "x=1".
    req["url"] = request.url.toString(QUrl::RemoveQuery | QUrl::FullyEncoded).toStdString();
    if (!request.url.query().isEmpty())
        req["query_string"] = request.url.query(QUrl::FullyEncoded).toStdString();
    req["method"] = request.method.toStdString();
    OJson headers = OJson::object();
    for (const auto &h : maskHeaders(request.headers))
        headers[h.first.toStdString()] = h.second.toStdString();
    req["headers"] = headers;
    const QString reqBody = CompactLogInterceptor::requestBodyText(request);
    if (request.hasBody() && allows(m_request, reqBody))
        req["data"] = reqBody.toStdString();

    OJson res = OJson::object();
    res["status_code"] = response.statusCode;
    const QString resBody = responseBodyText(response);
    if (!resBody.isEmpty() && allows(m_response, resBody))
        res["data"] = resBody.toStdString();
    bool numeric = false;
    // An empty or non-numeric header leaves body_size out rather than reporting 0.
    const qlonglong length = response.header("content-length").trimmed().toLongLong(&numeric);
    if (numeric)
        res["body_size"] = length;

    OJson tags = OJson::object();
    const Json data = response.data();
    // An array, string or null body is replaced by an empty object, so the lookups below find
    // nothing. The object is const, so each key must be checked with contains() before it is
    // indexed.
    const Json body = data.is_object() ? data : Json::object();
    if (body.contains("detail") && body["detail"].is_string())
        tags["error_message"] = body["detail"];
    // A string "code" wins over "error_code"; a numeric one such as 42 is passed over and
    // "error_code" is tried.
    if (body.contains("code") && body["code"].is_string())
        tags["error_code"] = body["code"];
    else if (body.contains("error_code") && body["error_code"].is_string())
        tags["error_code"] = body["error_code"];
    tags["status_code"] = std::to_string(response.statusCode);

    OJson value = OJson::object();
    value["type"] = "HttpClientError";
    value["value"] = (QStringLiteral("Failed ") + request.method + QLatin1Char(' ') + uri + QStringLiteral(",  status code: ")
                      + QString::number(response.statusCode))
                         .toStdString();
    value["mechanism"] = OJson{{"type", "HttpClientErrorIntegration"}, {"description", failure.message().toStdString()}, {"handled", true}};

    OJson event = OJson::object();
    event["exception"] = OJson{{"values", OJson::array({value})}};
    event["request"] = req;
    event["contexts"] = OJson{{"response", res}};
    event["transaction"] = request.url.path().toStdString();
    event["tags"] = tags;
    return event;
}

void FailedRequestInterceptor::report(const HttpFailure &failure, const QString &stackTrace) const
{
    // Swallows whatever is thrown while building or sending, so that onError still returns the
    // original failure.
    try {
        ErrorReporter *found = m_reporter ? m_reporter() : nullptr;
        if (!found || !found->isEnabled())
            return;
        ErrorReporter &reporter = *found;
        // Has to be ruled out before buildEvent, which reads the response.
        if (!failure.response()) {
            reporter.captureException(std::make_exception_ptr(failure), QStringLiteral(" "));
            return;
        }
        OJson event = buildEvent(failure);
        // A trace given by the caller takes precedence; onError gives none, so the failure's own
        // is used.
        const OJson frames = ErrorReporter::framesFromTrace(stackTrace.isEmpty() ? failure.stackTrace() : stackTrace);
        // Index 0 is valid because buildEvent puts exactly one entry in "values".
        if (!frames.empty())
            event["exception"]["values"][0]["stacktrace"] = OJson{{"frames", frames}};
        reporter.captureEvent(std::move(event));
    } catch (...) {
    }
}

} // namespace gs
