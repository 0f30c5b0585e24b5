/*
 * Turns HTTP traffic into log lines and holds back chosen responses for debugging. Each
 * interceptor returns what it received after logging it, so the client's chain goes on; the
 * configuring one edits the request first. The compact and verbose loggers share the same static
 * text builders, which pass headers and bodies through the masking helpers before joining them
 * into text. The slow-down setting is static state shared by the whole process: apply() writes it,
 * and the compact logger reads it for each response.
 */
#include "compact_log_interceptor.h"

#include "logger/logger.h"
#include "mask.h"
#include "slow_requests.h"
#include "utils/clock.h"

namespace gs {

// An empty fragment or a delay of 0 means the slow-down is off.
QString SlowRequests::urlFragment;
int SlowRequests::delayMs = 0;

// Sets both values or clears both, so a half-valid setting cannot stay active. The text "  1500 "
// gives 1500 ms, while "1.5", "abc", "0" and "-5" all switch the slow-down off.
void SlowRequests::apply(bool enabled, const QString &fragment, const QString &delayText)
{
    bool ok = false;
    const int delay = delayText.trimmed().toInt(&ok);
    if (enabled && !fragment.isEmpty() && ok && delay > 0) {
        urlFragment = fragment;
        delayMs = delay;
    } else {
        urlFragment.clear();
        delayMs = 0;
    }
}

// Ignores case by lowering both sides. The compact logger passes the fully encoded URI, so a space
// in the path can only be matched as "%20".
bool SlowRequests::appliesTo(const QString &uri)
{
    return !urlFragment.isEmpty() && delayMs > 0 && uri.toLower().contains(urlFragment.toLower());
}

QCoro::Task<HttpRequest> RequestConfigureInterceptor::onRequest(HttpRequest request)
{
    // Calling an empty std::function would throw, so a missing callback leaves the request as it
    // is.
    if (m_configure)
        m_configure(request);
    co_return request;
}

namespace {

// The encoded form keeps spaces and non-ASCII characters as percent sequences, so the address
// stays one unbroken word in the log line.
QString uriOf(const HttpRequest &r)
{
    return r.url.toString(QUrl::FullyEncoded);
}

QString methodUri(const HttpRequest &r)
{
    return r.method + QLatin1Char(' ') + uriOf(r);
}

} // namespace

QString CompactLogInterceptor::headersText(const HttpHeaders &headers)
{
    QStringList parts;
    for (const auto &h : maskHeaders(headers))
        parts << QString::fromLatin1(h.first) + QStringLiteral(": ") + QString::fromUtf8(h.second);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString CompactLogInterceptor::responseHeadersText(const HttpHeaders &headers)
{
    // Several headers of one name are joined with ", ", the names with "; ".
    QList<QPair<QByteArray, QStringList>> grouped;
    for (const auto &h : maskHeaders(headers)) {
        // Header names are case-insensitive, so they are lowered before comparing: "Vary: a" and
        // "vary: b" end up as "vary: a, b".
        const QByteArray name = h.first.toLower();
        // A linear search over a list keeps the names in the order of their first appearance.
        auto it = std::find_if(grouped.begin(), grouped.end(), [&name](const auto &g) { return g.first == name; });
        if (it == grouped.end())
            grouped.append({name, {QString::fromUtf8(h.second)}});
        else
            it->second << QString::fromUtf8(h.second);
    }
    QStringList parts;
    for (const auto &g : grouped)
        parts << QString::fromLatin1(g.first) + QStringLiteral(": ") + g.second.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

// Checks the body kinds in the same order as HttpRequest::encodedBody(), so the log shows the kind
// that is sent. Without a body the text is "null".
QString CompactLogInterceptor::requestBodyText(const HttpRequest &request)
{
    if (request.jsonBody) {
        const Json masked = maskJson(*request.jsonBody);
        // Objects are logged as real JSON, while arrays and plain values take the looser text
        // form: ["a", 1] becomes [a, 1].
        return masked.is_object() ? QString::fromStdString(masked.dump()) : jsonTextForm(masked);
    }
    if (request.formBody) {
        Json fields = Json::object();
        for (const auto &f : maskForm(*request.formBody))
            fields[f.first.toStdString()] = f.second.toStdString();
        return QString::fromStdString(fields.dump());
    }
    if (request.rawBody)
        return maskBodyText(QString::fromUtf8(*request.rawBody));
    return QStringLiteral("null");
}

// Logs a list made up only of objects as real JSON and anything else in the loose text form:
// [{"a":1}] stays as it is, but {"a":1} becomes {a: 1}. A null value, which is also what an empty
// body yields, gives an empty text, so the line ends in "data[]".
QString CompactLogInterceptor::responseDataText(const HttpResponse &response)
{
    const Json data = maskJson(response.data());
    if (data.is_array()) {
        // all_of is true for an empty list, so that one is dumped here as "[]".
        const bool allObjects = std::all_of(data.begin(), data.end(), [](const Json &v) { return v.is_object(); });
        if (allObjects)
            return QString::fromStdString(data.dump());
    }
    if (data.is_null())
        return QString();
    return jsonTextForm(data);
}

// Lines are joined with operator+ rather than chained arg(): URIs carry
// percent signs that a later arg() would take for its own markers.
QString CompactLogInterceptor::requestLine(const HttpRequest &request)
{
    return QStringLiteral("=> [") + methodUri(request) + QStringLiteral("] headers[") + headersText(request.headers)
        + QStringLiteral("] data[") + requestBodyText(request) + QLatin1Char(']');
}

// The address is that of the request stored in the response, which HttpClient::transfer fills with
// the request as sent, not with the target of a redirect.
QString CompactLogInterceptor::responseLine(const HttpResponse &response)
{
    return QStringLiteral("<= [") + methodUri(response.request) + QStringLiteral("] code[") + QString::number(response.statusCode)
        + QStringLiteral("] headers[") + responseHeadersText(response.headers) + QStringLiteral("] data[")
        + responseDataText(response) + QLatin1Char(']');
}

// Has two forms. Without a response it carries the failure's own text; with one it shows the
// status code and the response data. Both show the request headers, not those of the response.
QString CompactLogInterceptor::failureLine(const HttpFailure &failure)
{
    const HttpRequest &request = failure.request();
    if (!failure.response()) {
        QString text = failure.toString();
        // A message may span several lines; joining them keeps the failure on one log line.
        text.replace(QLatin1Char('\n'), QStringLiteral(", "));
        return QStringLiteral("Request <= [") + methodUri(request) + QStringLiteral("] headers[") + headersText(request.headers)
            + QStringLiteral("] Exception [HttpFailure] [") + text + QLatin1Char(']');
    }
    const HttpResponse &response = *failure.response();
    const QString code = QString::number(response.statusCode);
    return QStringLiteral("Request <= [") + methodUri(request) + QStringLiteral("] ERROR ") + code + QStringLiteral(" headers[")
        + headersText(request.headers) + QStringLiteral("] [") + methodUri(response.request) + QStringLiteral("] code[") + code
        + QStringLiteral("] data[") + responseDataText(response) + QLatin1Char(']');
}

QCoro::Task<HttpRequest> CompactLogInterceptor::onRequest(HttpRequest request)
{
    TaggedLogger::info(QStringLiteral("Request"), requestLine(request));
    co_return request;
}

QCoro::Task<HttpResponse> CompactLogInterceptor::onResponse(HttpResponse response)
{
    const QString uri = uriOf(response.request);
    // The notice is written before the wait, so a held response can be told from a hanging one.
    // The ordinary response line and the hand-over to the next interceptor come only after it.
    if (SlowRequests::appliesTo(uri)) {
        TaggedLogger::error(QStringLiteral("Request"), QStringLiteral("!= [") + methodUri(response.request) + QStringLiteral("] headers[")
                                                           + responseHeadersText(response.headers) + QStringLiteral("] Запрос замедлен!"));
        // Suspends only this coroutine, so the event loop and other requests keep running
        // meanwhile.
        co_await delay(Millis(SlowRequests::delayMs));
    }
    TaggedLogger::info(QStringLiteral("Request"), responseLine(response));
    co_return response;
}

QCoro::Task<HttpOutcome> CompactLogInterceptor::onError(HttpFailure failure)
{
    // An exception while building or writing the line must not replace the HTTP failure that is
    // being reported, so it is swallowed. The line is built before the failure is moved out below.
    try {
        logger().log(LogLevel::Error, failureLine(failure));
    } catch (...) {
    }
    co_return HttpOutcome(std::move(failure));
}

// Spreads one request over four log entries, with the same masked texts as the compact form.
QCoro::Task<HttpRequest> VerboseLogInterceptor::onRequest(HttpRequest request)
{
    const QString tag = QStringLiteral("ControllerApiBase");
    TaggedLogger::info(tag, QStringLiteral("*** Request ***"));
    TaggedLogger::info(tag, QStringLiteral("uri: ") + request.method + QLatin1Char(' ') + uriOf(request));
    TaggedLogger::info(tag, QStringLiteral("headers: ") + CompactLogInterceptor::headersText(request.headers));
    TaggedLogger::info(tag, QStringLiteral("data: ") + CompactLogInterceptor::requestBodyText(request));
    co_return request;
}

QCoro::Task<HttpResponse> VerboseLogInterceptor::onResponse(HttpResponse response)
{
    const QString tag = QStringLiteral("ControllerApiBase");
    TaggedLogger::info(tag, QStringLiteral("*** Response ***"));
    TaggedLogger::info(tag, QStringLiteral("uri: ") + uriOf(response.request) + QStringLiteral(" statusCode: ") + QString::number(response.statusCode));
    TaggedLogger::info(tag, QStringLiteral("headers: ") + CompactLogInterceptor::responseHeadersText(response.headers));
    TaggedLogger::info(tag, QStringLiteral("data: ") + CompactLogInterceptor::responseDataText(response));
    co_return response;
}

// Logs only the failure's kind and message; the request and any response it carries are not
// written out.
QCoro::Task<HttpOutcome> VerboseLogInterceptor::onError(HttpFailure failure)
{
    TaggedLogger::info(QStringLiteral("ControllerApiBase"), QStringLiteral("*** HttpFailure ***: ") + failure.toString());
    co_return HttpOutcome(std::move(failure));
}

} // namespace gs
