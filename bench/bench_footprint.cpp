// Footprint of the real display process over a working day's two states:
// the idle greeting carousel with eight full-HD pictures (served by pos-sim),
// then a 30-line order that the cashier changes every 2 s. Memory (RSS) and
// CPU (user + system) are read from /proc once a second; the figures are
// the CPU share averaged over each phase and the RSS of its first and last
// minute, which must not grow.
//
//   bench_footprint [--seconds N]    each phase N seconds (default 600, the
//                                    full run; 120 is a quick look)
//                   [--idle-seconds N] [--order-seconds N]
//                                    one phase's own length (a long order
//                                    phase after a short idle one shows
//                                    whether a slow rise levels off)
//
// Each phase also prints its RSS median minute by minute, so a rise that
// levels off can be told from one that keeps going.
#include "bench_rig.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// Eight distinct full-HD pictures with detail, so their files are of a
// photograph's size and decode like one.
bool writePictures(const QString &folder, int count)
{
    // The fixed seed gives the same sequence in each run, so picture sizes and decoding work stay
    // comparable between runs.
    QRandomGenerator random(42);
    for (int i = 0; i < count; ++i) {
        QImage image(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 1920, 1080);
        // Hues step by 45 degrees, so eight pictures start at 0, 45 and so on up to 315. The
        // modulo keeps the hue below 360: for i = 6 the second colour is 390 % 360 = 30.
        gradient.setColorAt(0, QColor::fromHsv((i * 45) % 360, 180, 230));
        gradient.setColorAt(1, QColor::fromHsv((i * 45 + 120) % 360, 200, 90));
        painter.fillRect(image.rect(), gradient);
        for (int k = 0; k < 400; ++k) {
            painter.setBrush(QColor::fromRgb(random.generate() | 0xFF000000u));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(random.bounded(1920), random.bounded(1080)), random.bounded(8, 90), random.bounded(8, 90));
        }
        // Ends painting before the image is read for saving.
        painter.end();
        // File names count from 1 and must match the greeting URLs that main builds. The first
        // failed save ends the function and leaves the earlier files in the folder.
        if (!image.save(QStringLiteral("%1/greeting-%2.jpg").arg(folder).arg(i + 1), "JPG", 90))
            return false;
    }
    return true;
}

struct Sample {
    double seconds;
    // CPU time used since the process started, in seconds. It is a running total, so a share comes
    // from the difference of two samples.
    double cpu;
    // Resident memory in kB.
    long rss;
};

struct Phase {
    const char *name;
    std::vector<Sample> samples;

    void report(double window) const
    {
        if (samples.size() < 3) {
            std::printf("  %s: too few samples\n", name);
            return;
        }
        const Sample &a = samples.front();
        const Sample &b = samples.back();
        const double cpuShare = 100.0 * (b.cpu - a.cpu) / (b.seconds - a.seconds);
        std::vector<double> first;
        std::vector<double> last;
        long peak = 0;
        for (const Sample &s : samples) {
            if (s.seconds - a.seconds < window)
                first.push_back(double(s.rss));
            if (b.seconds - s.seconds < window)
                last.push_back(double(s.rss));
            peak = std::max(peak, s.rss);
        }
        const double firstMb = bench::percentile(first, 0.5) / 1024;
        const double lastMb = bench::percentile(last, 0.5) / 1024;
        std::printf("  %s over %.0f s: CPU %.2f %% of one core; RSS median %.1f MB in the first %.0f s, %.1f MB in the last, "
                    "peak %.1f MB (growth %+.1f MB)\n",
                    name, b.seconds - a.seconds, cpuShare, firstMb, window, lastMb, double(peak) / 1024, lastMb - firstMb);
        std::printf("    RSS by minute (MB):");
        std::vector<double> minute;
        int index = 0;
        for (const Sample &s : samples) {
            if (int((s.seconds - a.seconds) / 60) != index) {
                std::printf(" %.1f", bench::percentile(minute, 0.5) / 1024);
                minute.clear();
                index = int((s.seconds - a.seconds) / 60);
            }
            minute.push_back(double(s.rss));
        }
        if (!minute.empty())
            std::printf(" %.1f", bench::percentile(minute, 0.5) / 1024);
        std::printf("\n");
    }
};

} // namespace

int main(int argc, char **argv)
{
    int idleSeconds = 600;
    int orderSeconds = 600;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        const int value = std::max(20, atoi(argv[i + 1]));
        if (option == "--seconds")
            idleSeconds = orderSeconds = value;
        else if (option == "--idle-seconds")
            idleSeconds = value;
        else if (option == "--order-seconds")
            orderSeconds = value;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir pictures;
    const int count = 8;
    if (!writePictures(pictures.path(), count)) {
        std::fprintf(stderr, "bench_footprint: could not write the pictures\n");
        return 1;
    }
    bench::BackEnd backEnd;
    if (!backEnd.start(pictures.path()))
        return 1;
    bench::LiveDisplay live;
    if (!live.bringUp("bench_footprint", backEnd))
        return 1;
    auto &[home, display, publisher, displayId, posTerminal] = live;

    QElapsedTimer clock;
    clock.start();
    auto sample = [&](Phase &phase) {
        phase.samples.push_back({double(clock.nsecsElapsed()) / 1e9, bench::cpuSeconds(display.pid()), bench::rssKb(display.pid())});
    };
    // Settling: pictures fetched and decoded, the first slides shown.
    const int settle = 15;

    Phase idle{"idle carousel, 8 pictures 1920x1080", {}};
    bench::Json greeting = {{"terminalId", posTerminal}, {"currentPosScreen", "MainScreen"}, {"orderOpened", false}};
    greeting["greetingPromoImages"] = bench::Json::array();
    for (int i = 0; i < count; ++i)
        greeting["greetingPromoImages"].push_back(bench::simUrl().toStdString() + "/images/greeting-" + std::to_string(i + 1) + ".jpg");
    publisher.publish(bench::envelope(displayId, greeting));
    bench::pump(settle * 1000);
    for (int s = 0; s <= idleSeconds && display.running(); ++s) {
        sample(idle);
        bench::pump(1000);
    }

    Phase order{"30-line order changed every 2 s", {}};
    int step = 1;
    publisher.publish(bench::envelope(displayId, bench::orderContext(posTerminal, 30, step++)));
    bench::pump(settle * 1000);
    for (int s = 0; s <= orderSeconds && display.running(); ++s) {
        if (s % 2 == 0)
            publisher.publish(bench::envelope(displayId, bench::orderContext(posTerminal, 30, step++)));
        sample(order);
        bench::pump(1000);
    }

    const bool alive = display.running();
    std::printf("footprint of bin/guest-screen, %s scene graph, offscreen\n",
                qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ? qgetenv("QT_QUICK_BACKEND").constData() : "software");
    idle.report(std::min(60.0, idleSeconds / 5.0));
    order.report(std::min(60.0, orderSeconds / 5.0));
    std::printf("  targets: idle CPU < 3 %%, RSS < 100 MB with 8 pictures, no growth from the first to the last minute\n");
    const bool clean = display.stop();
    if (!alive || !clean)
        std::fprintf(stderr, "bench_footprint: the display %s\n", alive ? "did not end cleanly" : "ended during the run");
    return alive && clean ? 0 : 1;
}
