#include "app/app.h"
#include "async.h"
#include "config/config.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(GuestScreenPlugin)

namespace {

// Exceptions that escape an event handler are reported and the program runs on.
class GuestScreenApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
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

int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[0], &c, 1);
}

// SIGTERM and SIGINT end the event loop from the UI thread.
void installQuitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app]() {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[1], &c, 1);
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("GuestScreen"));
    QCoreApplication::setApplicationName(QStringLiteral("guest-screen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GS_VERSION));

    // Options are read before any window system is touched, so --help,
    // --version and a bad settings file answer on a machine without a screen.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Customer-facing display for a restaurant POS terminal."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption settingsOption(QStringLiteral("settings"),
                                      QStringLiteral("Deployment settings file (JSON). Default: $GUEST_SCREEN_SETTINGS, "
                                                     "else settings.json in the per-user config folder."),
                                      QStringLiteral("file"));
    QCommandLineOption windowedOption(QStringLiteral("windowed"), QStringLiteral("Keep a 1024x768 window instead of full screen."));
    parser.addOption(settingsOption);
    parser.addOption(windowedOption);
    parser.addPositionalArgument(QStringLiteral("payload"), QStringLiteral("Optional pairing payload (JSON object)."),
                                 QStringLiteral("[payload]"));

    gs::DeploymentSettings settings;
    QStringList positional;
    gs::AppOptions options;
    {
        QCoreApplication probe(argc, argv);
        parser.process(probe);
        positional = parser.positionalArguments();
        options.windowed = parser.isSet(windowedOption);
        const QString settingsPath = gs::DeploymentSettings::locate(
            parser.isSet(settingsOption) ? std::optional<QString>(parser.value(settingsOption)) : std::nullopt);
        try {
            settings = gs::DeploymentSettings::load(settingsPath);
            settings.applyEnvironment();
        } catch (const gs::AppError &e) {
            std::fprintf(stderr, "guest-screen: %s\n", e.toString().toLocal8Bit().constData());
            return 2;
        }
    }

    GuestScreenApplication app(argc, argv);
    installQuitOnSignals(app);

    auto config = std::make_shared<gs::ConfigProduct>(std::move(settings));
    gs::detach(gs::App::start(config, positional, options));
    const int code = app.exec();
    gs::App::shutdown();
    return code;
}
