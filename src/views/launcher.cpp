#include "launcher.h"

#include "app.h"
#include "async.h"
#include "config/config.h"
#include "config/link_security.h"
#include "figma/tools_figma.h"
#include "home/screen_home_model.h"
#include "kiosk/start_guard.h"
#include "kiosk/systemd_notifier.h"
#include "registry.h"
#include "service/service_dialogs.h"
#include "service/settings_pin_guard.h"
#include "services/image_cache_manager.h"
#include "services/service_app_context.h"
#include "services/service_live_freshness.h"
#include "tools/navigator.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "views/frame_hooks.h"
#include "views/render/walkthrough_recorder.h"
#include "views/views_entry.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace gs {

namespace {

// Exceptions that escape an event handler are reported and the program runs on.
class GuestScreenApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
    // Qt does not support exceptions passing through its event loop, so they are stopped at this
    // one point that events go through. False tells the sender that the event was not handled.
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QGuiApplication::notify(receiver, event);
        } catch (...) {
            gs::reportUnhandled(std::current_exception());
            return false;
        }
    }
};

// The signal handler writes to end 0 and the UI thread reads from end 1. The pair is global
// because a signal handler receives nothing but the signal number.
int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    // A handler may call just async-signal-safe functions, so it does no more than write one byte;
    // the quitting is left to the event loop. The byte's value carries no meaning.
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[0], &c, 1);
}

// SIGTERM and SIGINT end the event loop from the UI thread.
void installQuitOnSignals(QCoreApplication &app)
{
    // Without the pair no handlers are installed, and both signals keep their default action of
    // ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app]() {
        char c;
        // The byte has to be taken out, or the notifier would fire again for the same signal.
        // quit() ends the loop with code 0, so a stop by signal counts as a clean finish in
        // `launch`.
        [[maybe_unused]] auto n = ::read(g_signalPipe[1], &c, 1);
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // Handlers go in last, when the pair and its reader already exist, so a signal never finds an
    // unopened descriptor.
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// A picture may be done before the event loop runs, when exiting would be
// ignored: the exit waits for the loop.
void quitWhenRunning(int code)
{
    // Queued delivery posts the call to the application object, so it runs from inside exec(), and
    // `code` becomes what exec() and then `launch` return.
    QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

// The registered `Service`, looked up each time it is used: the picture
// tools run start-up themselves, so nothing is registered when they are handed it.
template<class Service>
std::function<Service &()> registered()
{
    return []() -> Service & { return gs::registry().get<Service>(); };
}

// The picture tools' services, from the registry their own start-up fills.
gs::RenderTool::Links pictureToolLinks()
{
    return {.context = registered<gs::ServiceAppContext>(),
            .images = registered<gs::ImageCacheManager>(),
            .figma = registered<gs::ToolsFigma>(),
            .homePayload = [] { return gs::registry().get<gs::ScreenHomeModel>().onDebugTap(); },
            .progress = registered<gs::ToolsProgressIndicator>(),
            .navigator = registered<gs::Navigator>(),
            .dialogs = registered<gs::ServiceDialogs>(),
            .pinGuard = registered<gs::SettingsPinGuard>(),
            .flushbar = registered<gs::ToolsFlushbar>(),
            .design = registered<gs::ServiceVorlekDesign>(),
            .debug = registered<gs::ServiceVorlekDebug>(),
            .freshness = registered<gs::ServiceLiveFreshness>()};
}

// Once the root window has drawn its first frame, `then` runs (on the UI thread).
void afterFirstFrame(std::function<void()> then)
{
    // Needs a root window, so it is called after App::start has completed. If there is no engine,
    // no root object or the root is no QQuickWindow, `then` is dropped without running, and in a
    // real run the ready message goes with it.
    auto *engine = gs::App::engine();
    auto *window = engine && !engine->rootObjects().isEmpty() ? qobject_cast<QQuickWindow *>(engine->rootObjects().first()) : nullptr;
    if (!window)
        return;
    gs::afterNextFrame(window, qApp, std::move(then));
}

// Once the guest first sees a context of the terminal (a frame animated
// after the context arrived has been swapped), `then` runs, once.
void afterFirstContextShown(std::function<void()> then)
{
    auto *engine = gs::App::engine();
    auto *window = engine && !engine->rootObjects().isEmpty() ? qobject_cast<QQuickWindow *>(engine->rootObjects().first()) : nullptr;
    if (!window)
        return;
    // Held through a shared pointer because the second callback has to end this connection, whose
    // handle exists just after connect() has returned.
    auto animated = std::make_shared<QMetaObject::Connection>();
    // Shared by the two callbacks below: set while a frame is being animated, read when a frame
    // has been swapped. It never goes back to false.
    auto inFrame = std::make_shared<bool>(false);
    // The home screen takes a context as it arrives, so a frame animated
    // after that draws it.
    *animated = QObject::connect(window, &QQuickWindow::afterAnimating, qApp, [inFrame] {
        // Registration is asked first, since frames may be drawn before the context service
        // exists.
        auto &r = gs::registry();
        if (r.isRegistered<gs::ServiceAppContext>() && r.get<gs::ServiceAppContext>().context())
            *inFrame = true;
    });
    // A swap before any context returns false and changes nothing. Once a frame has been animated
    // with a context present, the next swap ends the animation callback, runs `then` and returns
    // true.
    gs::untilFrameSwapped(window, qApp, [animated, inFrame, then = std::move(then)] {
        if (!*inFrame)
            return false;
        QObject::disconnect(*animated);
        then();
        return true;
    });
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Customer-facing display for a restaurant POS terminal."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption settingsOption(QStringLiteral("settings"),
                                      QStringLiteral("Deployment settings file (JSON). Default: $GUEST_SCREEN_SETTINGS, "
                                                     "else settings.json in the per-user config folder."),
                                      QStringLiteral("file"));
    QCommandLineOption windowedOption(QStringLiteral("windowed"), QStringLiteral("Keep a 1024x768 window instead of full screen."));
    QCommandLineOption renderOption(QStringLiteral("render"), QStringLiteral("Draw one state offscreen into a PNG (-o) and exit; no network."));
    QCommandLineOption contextOption(QStringLiteral("context"), QStringLiteral("Order context (JSON) for --render."), QStringLiteral("file"));
    QCommandLineOption presetOption(QStringLiteral("preset"), QStringLiteral("Design preset for --render: basic, classic or modern."),
                                    QStringLiteral("preset"));
    QCommandLineOption themeOption(QStringLiteral("theme"), QStringLiteral("Colour theme for --render: light or dark."), QStringLiteral("theme"));
    QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size for --render, WxH (default 1024x768)."),
                                  QStringLiteral("WxH"));
    QCommandLineOption showOption(QStringLiteral("show"),
                                  QStringLiteral("State to show for --render, or states to draw for --gallery (comma-separated; all by default): %1.").arg(RenderTool::stateNames().join(QStringLiteral(", "))),
                                  QStringLiteral("state"));
    QCommandLineOption galleryOption(QStringLiteral("gallery"),
                                     QStringLiteral("Draw every state in every preset, theme and size into DIR (PNGs and index.html) and exit; no network."),
                                     QStringLiteral("DIR"));
    QCommandLineOption auditOption(QStringLiteral("audit"),
                                   QStringLiteral("With --gallery: also draw 1920x1080 and 1280x800 and write the design faults found in "
                                                  "every picture (contrast, cut texts, overlaps, a blank panel, orphan rows, raw texts) "
                                                  "into DIR/audit.json."));
    QCommandLineOption outputOption(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("PNG file written by --render."),
                                    QStringLiteral("file"));
    QCommandLineOption recordOption(QStringLiteral("record"),
                                    QStringLiteral("Write a PNG and a description of every order context once it is on screen into DIR "
                                                   "(the cashier's walkthrough); animations advance only for these pictures."),
                                    QStringLiteral("DIR"));
    parser.addOption(settingsOption);
    parser.addOption(windowedOption);
    parser.addOption(recordOption);
    for (const auto *option : {&renderOption, &contextOption, &presetOption, &themeOption, &sizeOption, &showOption, &outputOption, &galleryOption, &auditOption})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("payload"), QStringLiteral("Optional pairing payload (JSON object)."),
                                 QStringLiteral("[payload]"));

    parser.process(arguments);

    CommandLine line;
    line.positional = parser.positionalArguments();
    line.app.windowed = parser.isSet(windowedOption);
    if (parser.isSet(settingsOption))
        line.settingsFile = parser.value(settingsOption);
    if (parser.isSet(auditOption) && !parser.isSet(galleryOption))
        throw UsageError{QStringLiteral("--audit audits the gallery: give --gallery DIR too")};
    if (parser.isSet(galleryOption)) {
        line.gallery = parser.value(galleryOption);
        line.galleryAudit = parser.isSet(auditOption);
        if (parser.isSet(showOption)) {
            for (const QString &state : parser.value(showOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (!RenderTool::stateNames().contains(state))
                    throw UsageError{QStringLiteral("--gallery cannot draw %1; the states are %2").arg(state, RenderTool::stateNames().join(QStringLiteral(", ")))};
                line.galleryStates << state;
            }
        }
    }
    if (parser.isSet(recordOption))
        line.recordFolder = parser.value(recordOption);
    if (parser.isSet(renderOption)) {
        RenderOptions r;
        if (parser.isSet(contextOption))
            r.contextFile = parser.value(contextOption);
        if (parser.isSet(presetOption))
            r.preset = parser.value(presetOption);
        if (parser.isSet(themeOption))
            r.theme = parser.value(themeOption);
        if (parser.isSet(sizeOption)) {
            const auto size = RenderTool::parseSize(parser.value(sizeOption));
            if (!size)
                throw UsageError{QStringLiteral("--size wants WxH, for example 1920x1080")};
            r.size = *size;
        }
        r.show = parser.value(showOption);
        r.output = parser.value(outputOption);
        if (r.output.isEmpty())
            throw UsageError{QStringLiteral("--render needs -o OUT.png")};
        line.render = r;
    }
    return line;
}

int launch(int argc, char *argv[], const QString &version)
{
    // Pictures are decoded into buffers of megabytes on the picture
    // reader's thread. glibc raises its mapping threshold when the first of
    // them is freed, and from then on carves them from that thread's arena,
    // whose holes it keeps: the display's footprint rose with every page of
    // the idle carousel. A fixed threshold keeps each big buffer a mapping
    // of its own, given back to the system whole when it is freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QCoreApplication::setOrganizationName(QStringLiteral("GuestScreen"));
    QCoreApplication::setApplicationName(QStringLiteral("guest-screen"));
    QCoreApplication::setApplicationVersion(version);

    // Options are read before any window system is touched, so --help,
    // --version and a bad settings file answer on a machine without a screen.
    CommandLine line;
    DeploymentSettings settings;
    QList<QSslCertificate> authorities;
    {
        QCoreApplication probe(argc, argv);
        try {
            line = readCommandLine(probe.arguments());
        } catch (const UsageError &e) {
            std::fprintf(stderr, "guest-screen: %s\n", e.message.toLocal8Bit().constData());
            return 2;
        }
        try {
            settings = DeploymentSettings::load(DeploymentSettings::locate(line.settingsFile));
            settings.applyEnvironment();
            gs::checkServiceLinks(settings);
            authorities = gs::trustedAuthorities(settings);
        } catch (const AppError &e) {
            std::fprintf(stderr, "guest-screen: %s\n", e.toString().toLocal8Bit().constData());
            return 2;
        }
    }
    // A picture needs no screen. It is drawn from its own sample state
    // alone, and what drawing it stores (the mock-up and debug switches, the
    // sample pictures in the picture cache) goes to a folder of its own:
    // never into the display's own preferences, which a later real start
    // would read, nor from them into the picture.
    std::optional<QTemporaryDir> scratch;
    if (line.render || line.gallery) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        scratch.emplace();
        if (!scratch->isValid()) {
            std::fprintf(stderr, "guest-screen: cannot create a temporary folder: %s\n", qPrintable(scratch->errorString()));
            return 1;
        }
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, scratch->filePath(QString::fromLatin1(variable)).toLocal8Bit());
    }
    GuestScreenApplication app(argc, argv);
    installQuitOnSignals(app);
    gs::trustAuthoritiesForHttps(authorities);

    // A real run is counted against crash loops and tells the service manager
    // (when there is one) that it is up and that its UI thread turns.
    std::shared_ptr<gs::StartGuard> startGuard;
    gs::SystemdNotifier notifier;
    std::function<void()> onFirstFrame;
    if (!line.render && !line.gallery) {
        startGuard = std::make_shared<gs::StartGuard>(gs::StartGuard::defaultFolder());
        startGuard->begin();
        gs::registry().registerSingleton<gs::StartGuard>(startGuard);
        notifier.claimMainProcess();
        notifier.startWatchdog(gs::SystemdNotifier::watchdogInterval());
        onFirstFrame = [&notifier, guard = std::weak_ptr<gs::StartGuard>(startGuard)] {
            gs::App::onRootViewDrawn();
            notifier.notifyReady();
            if (auto g = guard.lock())
                g->onFirstFrame();
            afterFirstContextShown([&notifier] { notifier.notifyStatus(QStringLiteral("Showing the terminal's context")); });
        };
    }

    auto config = std::make_shared<gs::ConfigProduct>(std::move(settings));
    std::unique_ptr<gs::WalkthroughRecorder> recorder;
    gs::handViewsToApp();
    if (line.gallery) {
        gs::detach([](std::shared_ptr<gs::Config> c, QString folder, QStringList states, bool audit) -> QCoro::Task<void> {
            auto drawing = gs::RenderTool::gallery(std::move(c), pictureToolLinks(), std::move(folder), true, std::move(states), audit);
            quitWhenRunning(co_await drawing);
        }(config, *line.gallery, line.galleryStates, line.galleryAudit));
    } else if (line.render) {
        gs::detach([](std::shared_ptr<gs::Config> c, gs::RenderOptions r) -> QCoro::Task<void> {
            auto rendering = gs::RenderTool::render(std::move(c), pictureToolLinks(), std::move(r));
            quitWhenRunning(co_await rendering);
        }(config, *line.render));
    } else if (line.recordFolder) {
        // Before any view is made, so that every animation steps with it.
        recorder = std::make_unique<gs::WalkthroughRecorder>(*line.recordFolder);
        gs::detach([](std::shared_ptr<gs::Config> c, QStringList args, gs::AppOptions o,
                      QPointer<gs::WalkthroughRecorder> r, std::function<void()> firstFrame) -> QCoro::Task<void> {
            auto starting = gs::App::start(std::move(c), std::move(args), o);
            co_await std::move(starting);
            afterFirstFrame(std::move(firstFrame));
            auto *engine = gs::App::engine();
            if (r && engine && !engine->rootObjects().isEmpty())
                r->start(qobject_cast<QQuickWindow *>(engine->rootObjects().first()), gs::registry().get<gs::ToolsEventBus>(),
                         gs::registry().get<gs::ServiceAppContext>().context() != nullptr);
        }(config, line.positional, line.app, recorder.get(), onFirstFrame));
    } else {
        gs::detach([](std::shared_ptr<gs::Config> c, QStringList args, gs::AppOptions o, std::function<void()> firstFrame) -> QCoro::Task<void> {
            auto starting = gs::App::start(std::move(c), std::move(args), o);
            co_await std::move(starting);
            afterFirstFrame(std::move(firstFrame));
        }(config, line.positional, line.app, onFirstFrame));
    }
    const int code = app.exec();
    // A clean quit (the service manager's stop, the operator) is no crash.
    if (startGuard) {
        notifier.notifyStopping();
        if (code == 0)
            startGuard->finish();
    }
    // Its subscription ends while the event bus still exists.
    if (recorder)
        recorder->stop();
    gs::App::shutdown();
    recorder.reset();
    return code;
}

} // namespace gs
