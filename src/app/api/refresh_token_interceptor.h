#pragma once

#include "api/failed_request_interceptor.h"
#include "rest/http_client.h"
#include "turn_queue.h"

#include <exception>
#include <functional>
#include <memory>

namespace gs {

class ErrorReporter;
class ServiceAuth;

// Answers an HTTP 401 by fetching a new token and repeating the request
// through a second client. Failures are handled one at a time, in arrival
// order, so that several requests refused at once cost one token request:
// the first fetches it, the others find their header out of date and are
// simply repeated.
class RefreshTokenInterceptor : public Interceptor {
public:
    struct Links {
        // The token holder; none (set-ups without one) sends requests
        // without a token and leaves refusals as they are.
        std::function<ServiceAuth *()> auth{};
        // The error reporter: a refused call is reported as such, a refresh
        // that failed other than by HTTP too, and every call leaves its
        // breadcrumb.
        FailedRequestInterceptor::ReporterLink reporter{};
    };

    RefreshTokenInterceptor(std::shared_ptr<HttpClient> repeatClient, Links links);

    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override;

    // Where this interceptor sits in a client's chain.
    enum class Placement {
        // Before everything: a refused request that is repeated successfully
        // leaves no error line (the pairing-payload client).
        Head,
        // After the bearer rule and the compact log: every refusal is logged
        // as such before it is repeated (the terminals client).
        AfterLog,
    };

    // A client for services that need the token: the bearer rule, the
    // compact log, this interceptor where `placement` says, and the
    // error-reporting integration; the repeat client carries the same rule.
    static std::shared_ptr<HttpClient> instanceClient(Links links, Placement placement = Placement::Head);

private:
    QCoro::Task<HttpOutcome> handle(HttpFailure failure);
    QCoro::Task<HttpOutcome> repeat(HttpRequest request);

    std::shared_ptr<HttpClient> m_repeatClient;
    Links m_links;
    FailedRequestInterceptor m_reporter;
    TurnQueue m_queue;
};

} // namespace gs
