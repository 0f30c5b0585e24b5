/*
 * Declares the one-call factory for HTTP clients, which takes a callback for the client, another
 * for each request, and a choice of logging.
 */
#pragma once

#include "compact_log_interceptor.h"
#include "http_client.h"

#include <functional>
#include <memory>

namespace gs {

struct HttpClientBuilder {
    // 1: no log interceptor; 2: compact lines; 3: verbose.
    static std::shared_ptr<HttpClient> instanceClient(std::function<void(HttpClient &)> configureClient,
                                                      RequestConfigureInterceptor::Configure configureRequest,
                                                      int logType = 2);
};

} // namespace gs
