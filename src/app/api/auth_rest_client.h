#pragma once

#include "api/rest_support.h"
#include "models/auth_data.h"
#include "rest/http_client.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace gs {

class ErrorReporter;

// The token service: the password grant of the product's service account.
// Its client has no token refresh: a token request is never repeated.
class AuthRestClient {
public:
    static constexpr auto kDefaultClientId = "services-cli";

    // The address from the setting "tokenServiceUrl", the client id from
    // "authClientId" (else kDefaultClientId).
    // Every call leaves a breadcrumb with the reporter `breadcrumbs` gives.
    explicit AuthRestClient(SettingSource settings, std::function<ErrorReporter *()> breadcrumbs = {});

    QCoro::Task<AuthData> getToken(QString password, QString realm, QString username);

    HttpClient &client() { return *m_client; }

private:
    SettingSource m_settings;
    std::shared_ptr<HttpClient> m_client;
};

} // namespace gs
