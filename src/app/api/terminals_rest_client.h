#pragma once

#include "models/connect.h"
#include "rest/http_client.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace gs {

class TerminalsRestClient {
public:
    // `setupChain` adds the token handling (bearer rule, refresh on 401).
    explicit TerminalsRestClient(QUrl baseUrl, std::function<void(HttpClient &)> setupChain = {});

    QCoro::Task<ConnectResponse> sendConnect(QString componentKey, ConnectData data, QString terminalId);
    QCoro::Task<TaskResponse> sendTask(QString componentKey, TaskData task, bool sync, QString terminalId);

    HttpClient &client() { return *m_client; }
    // "/api/v1/terminals/<terminal>/components/<component>" with each id as one encoded path segment.
    static QString componentPath(const QString &terminalId, const QString &componentKey);

private:
    std::shared_ptr<HttpClient> m_client;
};

} // namespace gs
