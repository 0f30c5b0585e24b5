// What a huge order costs the real display process, and what it keeps once
// a small order replaces it: a 30-line order, then an order of N lines
// (5,000 and 50,000 by default), then the 30-line order again. For each
// huge order: the time from its publish until the display is done with it
// (decoded, built and first drawn: see untilDone; a fifth of a second
// coarse), the RSS peak meanwhile, and the RSS once the small order is
// back, beside the small order's before.
//
//   bench_big_order [LINES...]
//   GS_BENCH_WRAP="heaptrack -o /tmp/big" GS_BENCH_HOLD=60 bench_big_order 50000
//                    what the display still holds after the huge order: kill -9
//                    the display once the figures are out, then
//                    heaptrack_print --print-leaks 1 /tmp/big.zst
//
// The lines are as short as the POS sends (a name, a quantity, a cost), so
// that 50,000 of them stay under the broker body limit.
#include "bench_rig.h"

#include <QGuiApplication>
#include <cstdio>

namespace {

bench::Json hugeOrder(const std::string &posTerminal, int lines, int step)
{
    bench::Json items = bench::Json::array();
    for (int i = 0; i < lines; ++i)
        items.push_back({{"primary", {{"name", "Блюдо " + std::to_string(i + 1)}, {"quantity", 1}, {"cost", 100}}}});
    return {{"terminalId", posTerminal},
            {"currentPosScreen", "OrderScreen"},
            {"orderOpened", true},
            {"order", {{"orderItems", items}, {"id", "bench-order"}, {"number", std::to_string(step)}, {"status", "New"}}}};
}

double rssMb(qint64 pid)
{
    return double(bench::rssKb(pid)) / 1024;
}

// Waits until the display is done with a context: the first fifth of a
// second in which it used less than half a core (decoding, building and the
// first frame take it whole; the animations that follow, the counters and
// the scroll, a small share). Milliseconds from `since` to the start of that
// fifth, or -1 after `timeoutMs`; `peakMb`: the RSS peak meanwhile.
double untilDone(qint64 pid, const QElapsedTimer &since, double &peakMb, int timeoutMs)
{
    constexpr int kWindowMs = 200;
    double last = bench::cpuSeconds(pid);
    while (since.elapsed() < timeoutMs) {
        bench::pump(kWindowMs);
        peakMb = std::max(peakMb, rssMb(pid));
        const double now = bench::cpuSeconds(pid);
        const bool busy = now - last > 0.5 * kWindowMs / 1000.0;
        last = now;
        if (!busy)
            return double(since.elapsed()) - kWindowMs;
    }
    return -1;
}

// The median RSS over `seconds`, read twice a second.
double settledMb(qint64 pid, int seconds)
{
    std::vector<double> samples;
    for (int i = 0; i < seconds * 2; ++i) {
        bench::pump(500);
        samples.push_back(rssMb(pid));
    }
    return bench::percentile(samples, 0.5);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, atoi(argv[i])));
    if (sizes.empty())
        sizes = {5000, 50000};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::BackEnd backEnd;
    if (!backEnd.start())
        return 1;
    bench::LiveDisplay live;
    if (!live.bringUp("bench_big_order", backEnd))
        return 1;
    auto &[home, display, publisher, displayId, posTerminal] = live;
    const qint64 pid = display.pid();
    int step = 1;
    std::printf("a huge order on bin/guest-screen, %s scene graph, offscreen\n",
                qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ? qgetenv("QT_QUICK_BACKEND").constData() : "software");
    publisher.publish(bench::envelope(displayId, bench::orderContext(posTerminal, 30, step++)));
    double ignored = 0;
    QElapsedTimer first;
    first.start();
    untilDone(pid, first, ignored, 30000);
    const double small = settledMb(pid, 5);
    std::printf("  30-line order: RSS %.1f MB\n", small);
    for (int lines : sizes) {
        const QByteArray body = bench::envelope(displayId, hugeOrder(posTerminal, lines, step++));
        QElapsedTimer clock;
        clock.start();
        publisher.publish(body);
        double peak = rssMb(pid);
        const double shown = untilDone(pid, clock, peak, 600000);
        const double held = settledMb(pid, 3);
        publisher.publish(bench::envelope(displayId, bench::orderContext(posTerminal, 30, step++)));
        QElapsedTimer back;
        back.start();
        double ignoredPeak = 0;
        const double replaced = untilDone(pid, back, ignoredPeak, 600000);
        const double after = settledMb(pid, 5);
        std::printf("  %d lines (%.1f MB body): done %.0f ms after the publish, RSS peak %.1f MB, %.1f MB while shown; "
                    "the 30-line order back in %.0f ms: RSS %.1f MB (%+.1f MB on the 30-line order before)\n",
                    lines, double(body.size()) / 1024 / 1024, shown, peak, held, replaced, after, after - small);
    }
    // GS_BENCH_HOLD=N keeps the display up N seconds more, for a profiler
    // to be read (GS_BENCH_WRAP="heaptrack -o FILE", then kill -9 it).
    bench::pump(1000 * qEnvironmentVariableIntValue("GS_BENCH_HOLD"));
    const bool alive = display.running();
    const bool clean = display.stop();
    if (!alive || !clean)
        std::fprintf(stderr, "bench_big_order: the display %s\n", alive ? "did not end cleanly" : "ended during the run");
    return alive && clean ? 0 : 1;
}
