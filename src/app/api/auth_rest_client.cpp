#include "auth_rest_client.h"

#include "api/rest_support.h"
#include "config/config.h"
#include "error_reporting/http_breadcrumb_interceptor.h"
#include "registry.h"
#include "rest/http_client_builder.h"

namespace gs {

AuthRestClient::AuthRestClient(std::optional<QString> baseUrl)
    : m_baseUrl(std::move(baseUrl)),
      m_client(HttpClientBuilder::instanceClient(
          [](HttpClient &client) { client.interceptors().push_back(std::make_shared<HttpBreadcrumbInterceptor>()); },
          [](HttpRequest &) {}))
{
}

QCoro::Task<AuthData> AuthRestClient::getToken(QString password, QString realm, QString username)
{
    const QString clientId = registry().get<Config>().setting(QStringLiteral("authClientId")).value_or(QStringLiteral("services-cli"));
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.url = serviceUrl(QStringLiteral("tokenServiceUrl"), m_baseUrl,
                             QStringLiteral("/realms/") + QString::fromLatin1(QUrl::toPercentEncoding(realm))
                                 + QStringLiteral("/protocol/openid-connect/token"));
    // The token service expects the fields in this order.
    request.formBody = FormFields{
        {QStringLiteral("grant_type"), QStringLiteral("password")},
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("username"), username},
        {QStringLiteral("password"), password},
    };
    auto client = m_client;
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decodeResponse<AuthData>(response);
}

} // namespace gs
