#pragma once

#include "interceptor.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace gs {

// One HTTP client with its own network manager and interceptor chain.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Requests, responses and failures pass the chain in this order.
    std::vector<std::shared_ptr<Interceptor>> &interceptors() { return m_interceptors; }

    // Applies to connecting, sending and receiving alike: a transfer with no
    // progress for this long fails as a time-out.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Answers whose body grows beyond this many bytes are dropped and fail as
    // a transport error, so a hostile or broken server cannot exhaust memory.
    // 0: no cap.
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }
    qint64 maxBodySize() const { return m_maxBodySize; }

    // Base URL that relative request URLs resolve against.
    void setBaseUrl(const QUrl &url) { m_baseUrl = url; }
    const QUrl &baseUrl() const { return m_baseUrl; }

    // Runs the whole chain; throws HttpFailure when no interceptor resolves a failure.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);
    // Sends without running request interceptors (a repeat after a fix-up),
    // but still through the response and error chains from `fromIndex` on.
    QCoro::Task<HttpResponse> fetchFrom(HttpRequest request, std::size_t fromIndex);

private:
    QCoro::Task<HttpOutcome> transfer(HttpRequest request);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::vector<std::shared_ptr<Interceptor>> m_interceptors;
    std::chrono::milliseconds m_timeout{30000};
    qint64 m_maxBodySize = 0;
    QUrl m_baseUrl;
};

} // namespace gs
