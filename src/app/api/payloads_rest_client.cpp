/*
 * Looks up one pairing payload per call: the address is read from the settings, the code becomes
 * the last path segment, and the answer is decoded into a RootPayload.
 */
#include "payloads_rest_client.h"

#include "api/request_exception_mapper.h"
#include "api/rest_support.h"

namespace gs {

PayloadsRestClient::PayloadsRestClient(std::shared_ptr<HttpClient> client, SettingSource settings)
    : m_settings(std::move(settings)), m_client(std::move(client))
{
}

QCoro::Task<RootPayload> PayloadsRestClient::getPayload(QString code)
{
    HttpRequest request;
    request.url = serviceUrl(QStringLiteral("payloadServiceUrl"), m_settings ? m_settings(QStringLiteral("payloadServiceUrl")).value_or(QString()) : QString(),
                             QStringLiteral("/api/v1/payload/") + QString::fromLatin1(QUrl::toPercentEncoding(code)));
    // "." and ".." are dot segments: every URL parser folds them into the
    // path (no escaping survives), so they would address another resource.
    if (code.isEmpty() || code == QLatin1String(".") || code == QLatin1String("..")) {
        // Goes through the mapper, so the caller gets a RequestException with the display text
        // "Payload not found", and nothing is sent.
        HttpResponse response;
        response.request = request;
        response.statusCode = 404;
        response.body = R"({"detail":"Payload not found"})";
        throw RequestExceptionMapper().instanceException(response);
    }
    // The coroutine holds its own reference, so the client outlives the await even if this object
    // is destroyed meanwhile.
    auto client = m_client;
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decodeResponse<RootPayload>(response);
}

} // namespace gs
