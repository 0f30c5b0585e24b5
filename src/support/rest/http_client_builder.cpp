/*
 * Assembles a ready client: a 30-second timeout, the request-configuring interceptor, an optional
 * logger, then the caller's own adjustments.
 */
#include "http_client_builder.h"

namespace gs {

std::shared_ptr<HttpClient> HttpClientBuilder::instanceClient(std::function<void(HttpClient &)> configureClient,
                                                              RequestConfigureInterceptor::Configure configureRequest,
                                                              int logType)
{
    auto client = std::make_shared<HttpClient>();
    client->setTimeout(std::chrono::seconds(30));
    // Comes first so that the logger after it sees the request as configured.
    client->interceptors().push_back(std::make_shared<RequestConfigureInterceptor>(std::move(configureRequest)));
    if (logType == 2)
        client->interceptors().push_back(std::make_shared<CompactLogInterceptor>());
    else if (logType == 3)
        client->interceptors().push_back(std::make_shared<VerboseLogInterceptor>());
    // Runs last, so it can override the timeout or append interceptors behind the logger.
    if (configureClient)
        configureClient(*client);
    return client;
}

} // namespace gs
