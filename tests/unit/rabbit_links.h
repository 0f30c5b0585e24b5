#pragma once

// Hands a listening service the current context, the health counters and the
// error reporter a test registered, the way the application's composition does.

#include "error_reporting/error_reporter.h"
#include "models/app_context.h"
#include "registry.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_rabbit.h"

namespace gs::test {

inline ServiceRabbit::Links registryLinks(ServiceRabbit::Links links)
{
    links.applyContext = [](const AppContext &context) {
        if (registry().isRegistered<ServiceAppContext>())
            registry().get<ServiceAppContext>().setContext(context);
    };
    if (registry().isRegistered<ServiceConnectionHealth>())
        links.health = registry().getShared<ServiceConnectionHealth>();
    links.reportError = [](const std::exception_ptr &error) {
        if (registry().isRegistered<ErrorReporter>())
            registry().get<ErrorReporter>().captureException(error);
    };
    return links;
}

} // namespace gs::test
