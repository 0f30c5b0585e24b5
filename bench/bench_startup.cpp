// Start-up of the real display process against the local back end (broker
// up, pos-sim, paired from the command line): from the process's start to its
// first frame, and to the first frame that shows the terminal's context (the
// one the subscription answers with). The first run fills the system's own
// caches (fonts, shaders, the dynamic loader) and is reported on its own.
//
//   bench_startup [--runs N]     (default 10 after the first)
#include "bench_rig.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    int runs = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    bench::BackEnd backEnd;
    if (!backEnd.start())
        return 1;
    QTemporaryDir home;
    std::vector<double> ready;
    std::vector<double> shown;
    double coldReady = -1;
    double coldShown = -1;
    int failures = 0;
    for (int run = 0; run <= runs; ++run) {
        bench::DisplayProcess display(home.path());
        if (!display.start(backEnd.displaySettings())) {
            std::fprintf(stderr, "bench_startup: the display did not start\n");
            return 1;
        }
        const bool done = bench::waitUntil([&] { return display.contextShownMs() >= 0 || !display.running(); }, 30000);
        if (!done || display.readyMs() < 0 || display.contextShownMs() < 0) {
            ++failures;
            std::fprintf(stderr, "bench_startup: run %d gave no %s (see %s/display.log)\n", run,
                         display.readyMs() < 0 ? "first frame" : "context on screen", qPrintable(home.path()));
            home.setAutoRemove(false);
        } else if (run == 0) {
            coldReady = display.readyMs();
            coldShown = display.contextShownMs();
        } else {
            ready.push_back(display.readyMs());
            shown.push_back(display.contextShownMs());
        }
        if (!display.stop())
            std::fprintf(stderr, "bench_startup: run %d did not end cleanly\n", run);
    }
    std::printf("start-up of bin/guest-screen, %s scene graph, paired, local back end\n",
                qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ? qgetenv("QT_QUICK_BACKEND").constData() : "software");
    std::printf("  first run (cold caches): first frame %.0f ms, context on screen %.0f ms\n", coldReady, coldShown);
    std::printf("  %zu warm runs: start -> first frame median %.0f ms, max %.0f ms (target < 400 ms)\n", ready.size(),
                bench::percentile(ready, 0.5), bench::percentile(ready, 1.0));
    std::printf("  %zu warm runs: start -> context on screen median %.0f ms, max %.0f ms (target < 1500 ms)\n", shown.size(),
                bench::percentile(shown, 0.5), bench::percentile(shown, 1.0));
    return failures ? 1 : 0;
}
