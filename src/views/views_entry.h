#pragma once

#include <QUrl>

class QQmlEngine;

namespace gs {

// The views' side of the start: what the application loads as its root view
// and how every engine that loads it is prepared.
QUrl rootViewUrl();
void prepareViewEngine(QQmlEngine &engine);
// The views' image providers, fed by the application's services.
void installImageProviders(QQmlEngine &engine);

// Hands both to the application; every program that starts it calls this first.
void handViewsToApp();

} // namespace gs
