#pragma once

#include "logger/logger.h"
#include "registry.h"

#include <QQmlEngine>
#include <QString>
#include <QtQml/qqml.h>

namespace gs {

// The services the QML singletons stand for must be registered by start-up;
// a view engine is only set up once they are. Throws AppError naming the
// missing ones: a start that forgot one fails instead of drawing half a screen.
void requireViewServices();

// A QML singleton's own guard for the same rule: when its service is missing
// the bridge is not made (logged), rather than registering a stand-in that
// would hide the forgotten registration.
template<class Service>
bool requireService(const char *bridge, const char *service)
{
    if (registry().isRegistered<Service>())
        return true;
    logWithCaller(LogLevel::Error, QStringLiteral("QML"),
                  QStringLiteral("%1 needs %2, which start-up did not register").arg(QLatin1String(bridge), QLatin1String(service)));
    return false;
}

// The instance of this module's singleton `name` in the engine that made
// `made` (the singleton is made on first use); none outside an engine, or
// when the singleton could not be made.
template<class Bridge>
Bridge *moduleSingleton(const QObject *made, const char *name)
{
    QQmlEngine *engine = qmlEngine(made);
    return engine ? engine->singletonInstance<Bridge *>(qmlTypeId("GuestScreen", 1, 0, name)) : nullptr;
}

} // namespace gs
