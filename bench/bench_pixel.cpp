// From the cashier's key press to the guest's pixel: the display runs in this
// process as it starts for real (settings, pairing from the command line,
// token, connect and subscribe against pos-sim, the broker listener), its
// root window offscreen with the software scene graph. The bench plays the
// POS plug-in and publishes contexts on the broker; an update counts as seen
// when the frame whose scene was synchronised after the home screen took it
// has been swapped.
//
//   bench_pixel [--updates N] [--size WxH]
//
// Figures: p50/p99 over N (default 1,000) updates of a 30-line order, one at
// a time; then a burst of 100 updates in one second, where frames may merge
// updates but the last one must be seen.
#include "app/app.h"
#include "async.h"
#include "bench_rig.h"
#include "config/config.h"
#include "home/screen_home_model.h"
#include "registry.h"
#include "services/service_app_context.h"
#include "views/views_entry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(GuestScreenPlugin)

namespace {

constexpr int kLines = 30;
constexpr int kWarmUp = 20;

struct Tracker {
    QElapsedTimer clock;
    std::vector<qint64> publishedAt; // by order number; -1 not published
    std::vector<double> latencyMs;   // by order number; -1 not seen yet
    int changed = -1; // the order number the home screen holds
    int synced = -1;  // the one the frame being drawn shows
    int shown = -1;   // the newest one on a swapped frame
    int frames = 0;

    void resize(int n)
    {
        publishedAt.assign(std::size_t(n), -1);
        latencyMs.assign(std::size_t(n), -1);
    }

    void onSwapped()
    {
        ++frames;
        if (synced <= shown)
            return;
        const qint64 now = clock.nsecsElapsed();
        for (int n = std::max(shown + 1, 0); n <= synced && n < int(publishedAt.size()); ++n) {
            if (publishedAt[std::size_t(n)] >= 0 && latencyMs[std::size_t(n)] < 0)
                latencyMs[std::size_t(n)] = double(now - publishedAt[std::size_t(n)]) / 1e6;
        }
        shown = synced;
    }

    std::vector<double> latencies(int from, int to) const
    {
        std::vector<double> out;
        for (int n = from; n < to; ++n) {
            if (latencyMs[std::size_t(n)] >= 0)
                out.push_back(latencyMs[std::size_t(n)]);
        }
        return out;
    }
};

} // namespace

int main(int argc, char **argv)
{
    int updates = 1000;
    QSize size(1920, 1080);
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        if (option == "--updates")
            updates = std::max(1, atoi(argv[i + 1]));
        else if (option == "--size")
            size = QSize(QByteArray(argv[i + 1]).split('x').value(0).toInt(), QByteArray(argv[i + 1]).split('x').value(1).toInt());
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    qputenv("GS_LOG_QUIET", "1");
    // Preferences, pairing and caches of this run only.
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toUtf8());

    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("GuestScreenBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench-pixel"));
    bench::BackEnd backEnd;
    if (!backEnd.start())
        return 1;

    auto config = std::make_shared<gs::ConfigProduct>(gs::DeploymentSettings::fromJson(backEnd.displaySettings(), QStringLiteral("bench")));
    gs::handViewsToApp();
    gs::waitFor(gs::App::start(config, {bench::BackEnd::pairingPayload()}, gs::AppOptions{.windowed = true}));
    auto *engine = gs::App::engine();
    auto *window = engine && !engine->rootObjects().isEmpty() ? qobject_cast<QQuickWindow *>(engine->rootObjects().first()) : nullptr;
    if (!window) {
        std::fprintf(stderr, "bench_pixel: no root window\n");
        return 1;
    }
    window->resize(size);

    // Subscribed: pos-sim knows the display, and the display's exchange exists.
    std::string displayId;
    std::string posTerminal;
    bench::waitUntil([&] {
        const auto state = bench::simCall(QStringLiteral("/__sim/terminals"));
        if (!state || state->value("tasks", 0) < 1)
            return false;
        displayId = state->value("display_id", std::string());
        posTerminal = state->value("pos_terminal_id", std::string());
        return true;
    }, 60000);
    bench::Publisher publisher;
    if (displayId.empty() || !publisher.open(displayId + "-virur-iziriv-idu")) {
        std::fprintf(stderr, "bench_pixel: the display did not subscribe\n");
        return 1;
    }

    const int burst = 100;
    const int total = kWarmUp + updates + burst;
    Tracker t;
    t.resize(total + 1);
    t.clock.start();
    auto &homeModel = gs::registry().get<gs::ScreenHomeModel>();
    QObject::connect(&homeModel, &gs::ScreenHomeModel::changed, [&t] {
        const auto context = gs::registry().get<gs::ServiceAppContext>().context();
        if (context && context->order && context->order->number)
            t.changed = context->order->number->toInt();
    });
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&t] { t.synced = t.changed; }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&t] { t.onSwapped(); }, Qt::DirectConnection);

    auto publish = [&](int n) {
        const QByteArray body = bench::envelope(displayId, bench::orderContext(posTerminal, kLines, n));
        t.publishedAt[std::size_t(n)] = t.clock.nsecsElapsed();
        publisher.publish(body);
    };

    // One at a time: the next goes once the previous one is on screen.
    int lost = 0;
    for (int n = 1; n <= kWarmUp + updates; ++n) {
        publish(n);
        if (!bench::waitUntil([&] { return t.shown >= n; }, 3000))
            ++lost;
    }
    const std::vector<double> steady = t.latencies(kWarmUp + 1, kWarmUp + updates + 1);

    // The burst: one every 10 ms, on a timer, while the display works.
    bench::pump(300);
    const int first = kWarmUp + updates + 1;
    const int last = first + burst - 1;
    const int framesBefore = t.frames;
    int next = first;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        publish(next++);
        if (next > last)
            ticker.stop();
    });
    const qint64 burstStart = t.clock.nsecsElapsed();
    ticker.start(10);
    const bool lastSeen = bench::waitUntil([&] { return t.shown >= last; }, 10000);
    const double burstMs = double(t.clock.nsecsElapsed() - burstStart) / 1e6;
    const std::vector<double> burstLatency = t.latencies(first, last + 1);

    std::printf("publish -> pixel, %d-line order, %dx%d, %s scene graph\n", kLines, size.width(), size.height(),
                qgetenv("QT_QUICK_BACKEND").constData());
    std::printf("  one at a time: %zu updates, p50 %.2f ms, p99 %.2f ms, max %.2f ms (target p99 < 16.7 ms)%s\n", steady.size(),
                bench::percentile(steady, 0.5), bench::percentile(steady, 0.99), bench::percentile(steady, 1.0),
                lost ? qPrintable(QStringLiteral("; %1 not seen within 3 s").arg(lost)) : "");
    std::printf("  burst of %d in 1 s: last one %s after %.0f ms; %zu shown in %d frames; p50 %.2f ms, p99 %.2f ms\n", burst,
                lastSeen ? "seen" : "NOT seen", burstMs, burstLatency.size(), t.frames - framesBefore,
                bench::percentile(burstLatency, 0.5), bench::percentile(burstLatency, 0.99));

    gs::App::shutdown();
    return lastSeen && !lost ? 0 : 1;
}
