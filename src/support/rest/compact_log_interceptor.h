#pragma once

#include "interceptor.h"

#include <functional>

namespace gs {

// Changes outgoing request options (headers, extra values, path).
class RequestConfigureInterceptor : public Interceptor {
public:
    using Configure = std::function<void(HttpRequest &)>;
    explicit RequestConfigureInterceptor(Configure configure) : m_configure(std::move(configure)) {}
    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;

private:
    Configure m_configure;
};

// One line per request, response and failure, credentials masked; also the
// debug hook that holds back chosen responses.
class CompactLogInterceptor : public Interceptor {
public:
    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override;
    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override;

    static QString requestLine(const HttpRequest &request);
    static QString responseLine(const HttpResponse &response);
    static QString failureLine(const HttpFailure &failure);
    static QString headersText(const HttpHeaders &headers);
    static QString responseHeadersText(const HttpHeaders &headers);
    static QString requestBodyText(const HttpRequest &request);
    static QString responseDataText(const HttpResponse &response);
};

// Verbose log of everything (log type 3), tagged "ControllerApiBase".
class VerboseLogInterceptor : public Interceptor {
public:
    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override;
    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override;
};

} // namespace gs
