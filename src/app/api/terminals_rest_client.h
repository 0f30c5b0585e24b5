#pragma once

#include "api/failed_request_interceptor.h"
#include "models/connect.h"
#include "rest/http_client.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace gs {

class TerminalsRestClient {
public:
    // `client` carries the token handling (bearer rule, refresh on 401);
    // without one, a plain logging client is built that reports refused
    // calls to `reporter`.
    explicit TerminalsRestClient(QUrl baseUrl, std::shared_ptr<HttpClient> client = nullptr, FailedRequestInterceptor::ReporterLink reporter = {});

    QCoro::Task<ConnectResponse> sendConnect(QString componentKey, ConnectData data, QString terminalId);
    QCoro::Task<TaskResponse> sendTask(QString componentKey, TaskData task, bool sync, QString terminalId);

    HttpClient &client() { return *m_client; }
    // "/api/v1/terminals/<terminal>/components/<component>" with each id as one encoded path segment.
    static QString componentPath(const QString &terminalId, const QString &componentKey);

private:
    std::shared_ptr<HttpClient> m_client;
};

} // namespace gs
