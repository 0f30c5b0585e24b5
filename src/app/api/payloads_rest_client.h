#pragma once

#include "api/rest_support.h"
#include "models/payload.h"
#include "rest/http_client.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace gs {

// The pairing-payload service: a pairing code in, the terminal's payload out.
class PayloadsRestClient {
public:
    // Sends through `client` (the token holder's client) to the address of
    // the setting "payloadServiceUrl".
    PayloadsRestClient(std::shared_ptr<HttpClient> client, SettingSource settings);

    // GET "/api/v1/payload/" + the code as one percent-encoded path segment,
    // so that nothing typed ("/", "?", "#", "%") can reach another path or
    // add a query. A code that no URL can carry as a segment ("", ".", "..")
    // is answered here as the service answers any unknown code: 404.
    QCoro::Task<RootPayload> getPayload(QString code);

    HttpClient &client() { return *m_client; }

private:
    SettingSource m_settings;
    std::shared_ptr<HttpClient> m_client;
};

} // namespace gs
