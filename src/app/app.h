#pragma once

#include <functional>

#include "config/config.h"
#include "models/payload.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QQmlApplicationEngine;

class QQmlEngine;

namespace gs {

struct AppOptions {
    // Keep a 1024x768 window instead of going full screen (development).
    bool windowed = false;
    // Do not open a window at all (tests that only need start-up).
    bool headless = false;
};

class App {
public:
    // The whole start-up: init, the start payload, then the root view.
    static QCoro::Task<void> start(std::shared_ptr<Config> config, QStringList args, AppOptions options = {});
    static QCoro::Task<void> init(std::shared_ptr<Config> config);
    // The pairing payload from the first command-line argument, if it holds one.
    static std::optional<PayloadData> tryParsePayloadData(const QStringList &args);
    // Builds the root view (the QML window whose home is the home screen).
    static void instanceApp(const AppOptions &options);
    // What the views give the application: the root view it loads, and what
    // prepares every engine before it loads it (image providers of the views).
    static void setViews(QUrl rootView, std::function<void(QQmlEngine &)> setup);
    static void setupEngine(QQmlEngine &engine);

    // The payload parsed from the command line at start (for the debug viewer).
    static const std::optional<PayloadData> &startPayload();
    static QQmlApplicationEngine *engine();
    static bool isFullScreenRequested();
    // The root view has drawn its first frame: a full-screen window that the
    // window system has not made full screen yet asks for it again.
    static void onRootViewDrawn();
    // Closes the root view and writes out what the logger still holds.
    static void shutdown();

    // Logs "Unhandled error: " with the error and its trace; never throws.
    static void onUnhandledError(std::exception_ptr error, const QString &stackTrace);
};

// Registers the application's services (and, first, the support library's).
QCoro::Task<void> setupDI();

} // namespace gs
