/*
 * Sends connect and task calls for one component of a terminal. Both build their URL with
 * componentPath and resolve, mark the request "withToken", send it through the held client and
 * pass the answer to decode, which turns a shape mismatch into ResponseDecodeError.
 */
#include "terminals_rest_client.h"

#include "rest/http_client_builder.h"

#include <QUrlQuery>

namespace gs {

TerminalsRestClient::TerminalsRestClient(QUrl baseUrl, std::shared_ptr<HttpClient> client, FailedRequestInterceptor::ReporterLink reporter)
    : m_client(std::move(client))
{
    // A client that was handed in keeps its own interceptors, and reporter then goes unused.
    if (!m_client) {
        m_client = HttpClientBuilder::instanceClient(
            [reporter = std::move(reporter)](HttpClient &c) {
                c.interceptors().push_back(std::make_shared<CompactLogInterceptor>());
                c.interceptors().push_back(std::make_shared<FailedRequestInterceptor>(reporter));
            },
            {}, 1);
    }
    // This also changes a client that was handed in, so other holders of that client see the new
    // base URL.
    m_client->setBaseUrl(baseUrl);
}

QString TerminalsRestClient::componentPath(const QString &terminalId, const QString &componentKey)
{
    // Ids come from the server and the pairing: encode them so that no
    // character can change the path or add a query.
    return QStringLiteral("/api/v1/terminals/") + QString::fromLatin1(QUrl::toPercentEncoding(terminalId)) + QStringLiteral("/components/")
        + QString::fromLatin1(QUrl::toPercentEncoding(componentKey));
}

namespace {

QUrl resolve(const HttpClient &client, const QString &path)
{
    QUrl base = client.baseUrl();
    QString basePath = base.path(QUrl::FullyEncoded);
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // Both parts are already percent-encoded and strict mode keeps them so; the default mode would
    // turn "%2F" into "%252F". A base path "/gw/" loses its last slash and gives "/gw/api/v1/...".
    base.setPath(basePath + path, QUrl::StrictMode);
    return base;
}

template<class T>
T decode(const HttpResponse &response, T (*read)(const Json &, const JsonPath &))
{
    // Stands outside the try, so an error raised while getting the data passes unchanged; only an
    // AppError from read is wrapped with the URL path.
    const Json data = response.data();
    try {
        return read(data, JsonPath());
    } catch (const AppError &e) {
        throw ResponseDecodeError(QStringLiteral("unexpected answer from %1: %2").arg(response.request.url.path(), e.toString()));
    }
}

} // namespace

QCoro::Task<ConnectResponse> TerminalsRestClient::sendConnect(QString componentKey, ConnectData data, QString terminalId)
{
    HttpRequest request;
    request.method = QStringLiteral("PUT");
    request.url = resolve(*m_client, componentPath(terminalId, componentKey) + QStringLiteral("/connect"));
    request.jsonBody = data.toJson();
    request.extra.insert(QStringLiteral("withToken"), true);
    // Keeps the client alive during the await, even if this object goes away.
    auto client = m_client;
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decode<ConnectResponse>(response, [](const Json &j, const JsonPath &p) { return ConnectResponse::fromJson(j, p); });
}

QCoro::Task<TaskResponse> TerminalsRestClient::sendTask(QString componentKey, TaskData task, bool sync, QString terminalId)
{
    HttpRequest request;
    request.method = QStringLiteral("POST");
    QUrl url = resolve(*m_client, componentPath(terminalId, componentKey) + QStringLiteral("/tasks"));
    // With sync false the query stays empty, and setQuery then removes a query that came with the
    // base URL.
    QUrlQuery query;
    if (sync)
        query.addQueryItem(QStringLiteral("sync"), QStringLiteral("true"));
    url.setQuery(query);
    request.url = url;
    request.jsonBody = task.toJson();
    request.extra.insert(QStringLiteral("withToken"), true);
    auto client = m_client;
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decode<TaskResponse>(response, [](const Json &j, const JsonPath &p) { return TaskResponse::fromJson(j, p); });
}

} // namespace gs
