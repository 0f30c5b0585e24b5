#pragma once

#include "logger/logger.h"
#include "registry.h"

#include <QString>

namespace gs {

// A QML singleton stands for services that start-up registers. When one is
// missing the bridge is not made, so the root view fails to load and the
// start fails with the reason logged; registering a stand-in here would hide
// a start-up that forgot it.
template<class Service>
bool requireService(const char *bridge, const char *service)
{
    if (registry().isRegistered<Service>())
        return true;
    logger().e(QStringLiteral("[QML] %1 needs %2, which start-up did not register")
                   .arg(QLatin1String(bridge), QLatin1String(service)));
    return false;
}

} // namespace gs
