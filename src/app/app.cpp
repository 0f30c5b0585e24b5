#include "app.h"

#include "async.h"
#include "engine_teardown.h"
#include "json_parse_failure.h"
#include "error_reporting/error_reporter.h"
#include "logger/logger.h"
#include "registry.h"
#include "services/amqp_client.h"
#include "composition.h"
#include "services/diagnostics_state.h"
#include "config/link_security.h"
#include "services/service_app_context.h"
#include "services/service_auth.h"
#include "services/service_connection_health.h"
#include "services/service_device.h"
#include "services/service_terminals.h"
#include "services/service_payloads.h"
#include "services/service_assets.h"
#include "services/image_cache_manager.h"
#include "vorlek_core/services/service_vorlek_build_config.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/tools/fonts_loader.h"
#include "support/app/support_di.h"
#include "support/app/tools_device.h"
#include "support/figma/tools_figma.h"
#include "vorlek_core/translate/translate.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QScreen>
#include <QWindow>


namespace gs {

namespace {

// Quitting stays under two seconds even with a broker worker stuck on a peer.
constexpr Millis kBrokerWorkersExitBound{1500};

std::optional<PayloadData> &startPayloadStore()
{
    static std::optional<PayloadData> payload;
    return payload;
}

QQmlApplicationEngine *&engineStore()
{
    static QQmlApplicationEngine *engine = nullptr;
    return engine;
}

bool g_fullScreen = false;
// The root window while it is meant to cover its screen.
QPointer<QWindow> g_coveringWindow;

std::function<void(QQmlEngine &)> &engineSetup()
{
    static std::function<void(QQmlEngine &)> setup;
    return setup;
}

QUrl &rootView()
{
    static QUrl url;
    return url;
}

QString jsonText(const nlohmann::ordered_json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

const std::optional<PayloadData> &App::startPayload()
{
    return startPayloadStore();
}

QQmlApplicationEngine *App::engine()
{
    return engineStore();
}

bool App::isFullScreenRequested()
{
    return g_fullScreen;
}

void App::onRootViewDrawn()
{
    // A Wayland compositor may drop a full-screen request that comes before
    // the window has content: cage 0.1.4 does, and tiles the window
    // maximised instead. The first frame is on screen now, so the request
    // is made once more; where the window is full screen already (X, the
    // offscreen platform, a compositor that granted it) nothing is sent.
    QWindow *window = g_coveringWindow;
    if (window && !(window->windowStates() & Qt::WindowFullScreen)) {
        logI(QStringLiteral("full screen asked again: the window system left the window in state %1").arg(int(window->windowStates())));
        window->showFullScreen();
    }
}

void App::shutdown()
{
    try {
        logI(QStringLiteral("application exit"));
    } catch (...) {
    }
    destroyEngine(engineStore());
    engineStore() = nullptr;
    // The last health window would otherwise never reach the log.
    if (registry().isReady<ServiceConnectionHealth>())
        registry().get<ServiceConnectionHealth>().onDispose();
    // Joins the file writer, so every line handed to it reaches the disk.
    registry().reset();
    // The broker workers were retired above without waiting; give them a
    // moment to close their connections, never more (a silent peer must not
    // hold the exit).
    AmqpClient::finishAll(kBrokerWorkersExitBound);
}

void App::onUnhandledError(std::exception_ptr error, const QString &stackTrace)
{
    try {
        logger().log(LogLevel::Error, QStringLiteral("Unhandled error: ") + errorText(error) + QLatin1Char('\n') + stackTrace);
    } catch (...) {
        std::fprintf(stderr, "Unhandled error: %s\n", errorText(error).toLocal8Bit().constData());
    }
    // Reaches the error-reporting client once it has been started (a no-op before).
    try {
        if (registry().isReady<ErrorReporter>())
            registry().get<ErrorReporter>().captureException(error, stackTrace);
    } catch (...) {
    }
}

QCoro::Task<void> App::start(std::shared_ptr<Config> config, QStringList args, AppOptions options)
{
    co_await init(config);
    // 2.
    startPayloadStore() = tryParsePayloadData(args);
    // 3. A payload from the command line replaces the stored pairing, so the
    // display pairs with the terminal that started it, without a code.
    if (startPayloadStore())
        registry().get<ServicePayloads>().setData(RootPayload{.seconds_left = 1, .payload = *startPayloadStore()});
    // 4. The error-reporting client: off when no DSN is configured.
    ErrorReporterOptions reporting;
    reporting.dsn = config->setting(QStringLiteral("errorReportingDsn")).value_or(QString());
    reporting.debug = false;
    reporting.sampleRate = 1.0;
    reporting.tracesSampleRate = 1.0;
    reporting.release = QStringLiteral("guest-screen@") + QCoreApplication::applicationVersion();
    auto &reporter = registry().get<ErrorReporter>();
    reporter.init(reporting);
    if (!reporting.dsn.isEmpty() && !reporter.isEnabled())
        logger().w(QStringLiteral("errorReportingDsn is not a valid DSN: error reports are off"));
    // What the stores found damaged while start-up read them waited for this.
    AppSupport::sendHeldReports();
    warnDiagnosticsSwitchedOff(diagnosticsLinks());
    // Refused links stopped the start before this; what is let through in
    // clear is said once.
    try {
        for (const QString &warning : checkServiceLinks(config->settings()))
            logW(warning);
    } catch (const SettingsError &e) {
        logE(e.toString());
    }
    if (!options.headless)
        instanceApp(options);
}

QCoro::Task<void> App::init(std::shared_ptr<Config> config)
{
    // 1. The notification bar's message colour.
    AppSupport::color_flushbar_message = QColor(0x8F, 0xC0, 0x56);
    // 2.
    registry().registerSingleton<Config>(config);
    // 3.
    co_await setupDI();
    // 4. Global error hooks: detached tasks and handlers (see main) end here.
    setUnhandledErrorHook(&App::onUnhandledError);
    installQtMessageBridge();
    logI(QStringLiteral("Settings from %1").arg(config->settings().origin()));
    for (const QString &key : config->settings().unknownKeys())
        logger().w(QStringLiteral("Unknown settings key \"%1\" ignored").arg(key));
    // 5.
    auto &device = registry().get<ToolsDevice>();
    device.lockScreenLandscape();
    device.setStatusBarDark();
    // 6.
    co_await AppSupport::init();
    // 7. The root window opens full screen once it exists.
    g_fullScreen = true;
    // 9. The translation table, before anything shows a text.
    auto translations = registry().get<Translate>().init(registry().get<TranslatorService>());
    co_await std::move(translations);
    // 10. Never fails: the shipped file, the back end or the test configuration.
    co_await registry().get<ServiceVorlekBuildConfig>().init();
    // 11. The declared application font first, so that brand fonts only add to it.
    FontsLoader::registerManifestFonts();
    co_await registry().get<ServiceAssets>().init();
    // 12. The mock-up tool's token and API address.
    registry().get<ToolsFigma>().init(config->setting(QStringLiteral("figmaAccessToken")).value_or(QString()),
                                      config->setting(QStringLiteral("figmaApiUrl")).value_or(QString()));
    // 13. The stored token record.
    registry().get<ServiceAuth>().init();
    // 14.
    registry().get<ServiceDevice>().init();
    co_await registry().get<ServiceDevice>().getDeviceName();
    // 15. The stored pairing, then the display's own id and the stored terminal connection.
    registry().get<ServicePayloads>().init();
    registry().get<ServiceTerminals>().init();
    // 16. The context service exists before any context can arrive.
    registry().get<ServiceAppContext>();
    // 17. The first health summary comes 30 minutes from here.
    registry().get<ServiceConnectionHealth>().init();
    // 18. The developer tools are on through start-up; the home screen turns
    // them off when it is first shown.
    registry().get<ServiceVorlekDebug>().setDebugEnabled(true);
    registry().get<ServiceVorlekDebug>().clearForceOff();
    // 19.
    registry().get<ToolsDevice>();
    // 20. Every network picture shares the registry's image cache.
    registry().get<ImageCacheManager>().makeDefault();
    logI(QStringLiteral("init done"));
}

std::optional<PayloadData> App::tryParsePayloadData(const QStringList &args)
{
    logI(QStringLiteral("tryParsePayloadData in args [") + args.join(QStringLiteral(", ")) + QLatin1Char(']'));
    if (args.isEmpty()) {
        logI(QStringLiteral("Args is empty skip"));
        return std::nullopt;
    }
    const QByteArray first = args.first().toUtf8();
    try {
        auto json = nlohmann::ordered_json::parse(first.constData(), first.constData() + first.size());
        if (!json.is_object())
            throw AppError(QStringLiteral("the pairing payload must be a JSON object"));
        logI(QStringLiteral("step1 json ") + jsonText(json));
        PayloadData payload = PayloadData::fromJson(json);
        logI(QStringLiteral("step2 payload ") + jsonText(json));
        return payload;
    } catch (const AppError &e) {
        logE(QStringLiteral("Error parse args"), e.toString());
    } catch (const nlohmann::json::exception &e) {
        // The position in our own words: the parser's message quotes the text.
        logE(QStringLiteral("Error parse args"), JsonParseFailure::of(first, e).toString());
    } catch (const std::exception &e) {
        logE(QStringLiteral("Error parse args"), QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

void App::setViews(QUrl root, std::function<void(QQmlEngine &)> setup)
{
    rootView() = std::move(root);
    engineSetup() = std::move(setup);
}

void App::setupEngine(QQmlEngine &engine)
{
    // Network pictures of the views go through the shared image cache.
    if (registry().isReady<ImageCacheManager>() && registry().get<ImageCacheManager>().isDefault())
        registry().get<ImageCacheManager>().install(engine);
    if (engineSetup())
        engineSetup()(engine);
}

namespace {

// Full screen is the screen's whole geometry, whether or not a window manager
// is there to act on the full-screen state (a bare X server has none), and
// stays so when the screen changes or is resized.
void coverScreen(QWindow *window)
{
    auto tracked = std::make_shared<QMetaObject::Connection>();
    const auto cover = [window, tracked](QScreen *screen) {
        QObject::disconnect(*tracked);
        if (!screen)
            return;
        window->setGeometry(screen->geometry());
        *tracked = QObject::connect(screen, &QScreen::geometryChanged, window, [window](const QRect &geometry) { window->setGeometry(geometry); });
    };
    cover(window->screen());
    QObject::connect(window, &QWindow::screenChanged, window, cover);
}

} // namespace

void App::instanceApp(const AppOptions &options)
{
    if (rootView().isEmpty())
        throw AppError(QStringLiteral("no root view was handed to the application"));
    auto *engine = new QQmlApplicationEngine(qApp);
    setupEngine(*engine);
    engineStore() = engine;
    QObject::connect(engine, &QQmlApplicationEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &w : warnings)
            logger().w(QStringLiteral("[QML] ") + w.toString());
    });
    engine->setInitialProperties({{QStringLiteral("fullScreen"), g_fullScreen && !options.windowed}});
    engine->load(rootView());
    if (engine->rootObjects().isEmpty())
        throw AppError(QStringLiteral("the root view could not be loaded"));
    if (g_fullScreen && !options.windowed) {
        if (auto *window = qobject_cast<QWindow *>(engine->rootObjects().first())) {
            coverScreen(window);
            g_coveringWindow = window;
        }
    }
    logI(QStringLiteral("root view shown"));
}

} // namespace gs
