#pragma once

#include "models/auth_data.h"
#include "rest/http_client.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace gs {

// The token service: the password grant of the product's service account.
// Its client has no token refresh: a token request is never repeated.
class AuthRestClient {
public:
    // Without `baseUrl`, the deployment setting "tokenServiceUrl".
    explicit AuthRestClient(std::optional<QString> baseUrl = {});

    QCoro::Task<AuthData> getToken(QString password, QString realm, QString username);

    HttpClient &client() { return *m_client; }

private:
    std::optional<QString> m_baseUrl;
    std::shared_ptr<HttpClient> m_client;
};

} // namespace gs
