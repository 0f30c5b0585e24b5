/*
 * Trades a user name and password for a token by posting a form to the realm's token endpoint and
 * decoding the reply. The HTTP client is set up once, while the settings are read again on each
 * call, so a changed address or client id applies from the next request.
 */
#include "auth_rest_client.h"

#include "api/rest_support.h"
#include "error_reporting/http_breadcrumb_interceptor.h"
#include "rest/http_client_builder.h"

namespace gs {

AuthRestClient::AuthRestClient(SettingSource settings, std::function<ErrorReporter *()> breadcrumbs)
    : m_settings(std::move(settings)),
      m_client(HttpClientBuilder::instanceClient(
          [breadcrumbs](HttpClient &client) { client.interceptors().push_back(std::make_shared<HttpBreadcrumbInterceptor>(breadcrumbs)); },
          [](HttpRequest &) {}))
{
}

QCoro::Task<AuthData> AuthRestClient::getToken(QString password, QString realm, QString username)
{
    // Without a settings source each key reads as nullopt, so the fallbacks apply. A setting that
    // is present but empty does not fall back.
    const auto setting = [this](const char *key) { return m_settings ? m_settings(QString::fromLatin1(key)) : std::nullopt; };
    const QString clientId = setting("authClientId").value_or(QString::fromLatin1(kDefaultClientId));
    HttpRequest request;
    request.method = QStringLiteral("POST");
    // Encoding keeps the realm a single path segment: "a/b" becomes "a%2Fb".
    request.url = serviceUrl(QStringLiteral("tokenServiceUrl"), setting("tokenServiceUrl").value_or(QString()),
                             QStringLiteral("/realms/") + QString::fromLatin1(QUrl::toPercentEncoding(realm))
                                 + QStringLiteral("/protocol/openid-connect/token"));
    // The token service expects the fields in this order.
    request.formBody = FormFields{
        {QStringLiteral("grant_type"), QStringLiteral("password")},
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("username"), username},
        {QStringLiteral("password"), password},
    };
    // The local copy lives in the coroutine frame and keeps the client alive while the request is
    // suspended.
    auto client = m_client;
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decodeResponse<AuthData>(response);
}

} // namespace gs
