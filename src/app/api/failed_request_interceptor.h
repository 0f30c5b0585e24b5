#pragma once

#include "rest/interceptor.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace gs {

class ErrorReporter;

enum class MaxBodySize { Never, Small, Medium, Always };

// Reports failed HTTP calls to the error-reporting client. Reporting runs
// beside the request and never affects it.
class FailedRequestInterceptor : public Interceptor {
public:
    // The client reports go to, asked at each failure; none (or none now)
    // reports nothing.
    using ReporterLink = std::function<ErrorReporter *()>;

    explicit FailedRequestInterceptor(ReporterLink reporter = {}, MaxBodySize requestBodies = MaxBodySize::Small,
                                      MaxBodySize responseBodies = MaxBodySize::Small)
        : m_reporter(std::move(reporter)), m_request(requestBodies), m_response(responseBodies)
    {
    }

    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override;
    // Builds and sends the report; never throws.
    void report(const HttpFailure &failure, const QString &stackTrace = {}) const;
    // The event as it is sent (without id and time), for a failure with a response.
    nlohmann::ordered_json buildEvent(const HttpFailure &failure) const;

    static bool allows(MaxBodySize limit, const QString &body);

private:
    ReporterLink m_reporter;
    MaxBodySize m_request;
    MaxBodySize m_response;
};

} // namespace gs
