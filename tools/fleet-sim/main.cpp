// fleet-sim: many displays' live cores in one process, each paired with
// pos-sim and listening on the broker with the display's own code, for the
// figures of a fleet (publish -> applied, memory and CPU per display) and
// for what a broker outage does to it (reconnects, resyncs, deaf displays).
//
//   fleet-sim --sim URL [--displays N] [--rate PER_SECOND] [--seconds S]
//             [--down COMMAND] [--outage-round] [--up COMMAND] [--observe S]
//             [--deaf-after S] [--broker-log FILE]... [--broker-pid PID]...
//             [--json FILE] [--check] [--herd] [--ca FILE]
//
// The service account's password comes from POS_SIM_PASSWORD. pos-sim
// publishes each display's contexts (its fleet endpoints); an outage is
// whatever --down does (stop a broker, kill a cluster node), then --up.
// Prints one line of figures; --json writes all of them. With --check the
// exit status says whether every display came back: consuming, showing the
// context published during the outage, and hearing the next one.

#include "async.h"
#include "fleet_display.h"
#include "logger/logger.h"
#include "logger/logger_setup.h"
#include "registry.h"
#include "tools/tools_event_bus.h"
#include "utils/clock.h"
#include "utils/utils_timer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroProcess>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

using namespace fleet;

namespace {

// Defaults for a run, copied into the fleet. The deaf window, realm, client, user and component
// key have no command line option, so changing them means changing them here.
struct Options {
    QUrl sim;
    int displays = 50;
    double rate = 1.0;
    int seconds = 30;
    int threads = 4;
    int startPerSecond = 200;
    QString down;
    QString up;
    bool outageRound = false;
    int observe = 90;
    int deafAfter = 60;
    int deafWindow = 5;
    QStringList brokerLogs;
    QList<qint64> brokerPids;
    QString json;
    bool check = false;
    bool herd = false;
    QString realm = QStringLiteral("master");
    QString clientId = QStringLiteral("services-cli");
    QString user = QStringLiteral("virur-iziriv-idu");
    QString componentKey = QStringLiteral("virur-iziriv-idu");
};

// Keeps the fraction, so 1500 ms gives 1.5.
double seconds(Steady::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Wall clock seconds serve as keys that can be matched with the back end's counts and the broker's
// logs; elapsed times use the steady clock instead.
long long unixNow()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Kilobytes of a process's resident memory (VmRSS), 0 when unreadable.
long long rssKb(const QString &pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   123456 kB" loses its first six characters and the padding, and the
    // part before the next space, 123456, is the result.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// CPU seconds a process has used so far (user and system).
double cpuSeconds(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold spaces, in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The list starts at the process state, which is field 3 of the stat line, so user time (field
    // 14) is at index 11 and system time (field 15) at index 12.
    const double ticks = double(fields.value(11).toLongLong() + fields.value(12).toLongLong());
    // The kernel counts in clock ticks: at 100 ticks per second, 250 ticks are 2.5 seconds.
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Takes the values by copy because it sorts them, leaving the tally in order of arrival. Input is
// in microseconds and the result in milliseconds; no samples give 0.
double percentile(std::vector<qint64> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank without interpolating. With 5 values, p 0.50 gives 2.5, cut to
    // index 2, and p 0.99 gives 4.46, cut to index 4, the largest.
    const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return double(values[at]) / 1000.0;
}

// Per-second counts from `from` on: peak, the seconds between the first and
// the last busy second, and the total.
Json spread(const std::map<long long, int> &perSecond, long long from)
{
    // The map is ordered by second, so the first busy entry met is the earliest. With counts 3 at
    // second 100 and 5 at second 104, from 100 on, the peak is 5, the total 8, the spread 5 and
    // the first after the event 0. Zero stands for no busy second, which gives a spread of 0 and
    // -1.
    int peak = 0;
    long long first = 0;
    long long last = 0;
    long long total = 0;
    for (const auto &[second, count] : perSecond) {
        if (second < from || count == 0)
            continue;
        peak = std::max(peak, count);
        if (!first)
            first = second;
        last = second;
        total += count;
    }
    return Json{{"total", total}, {"peak_per_second", peak}, {"spread_seconds", first ? last - first + 1 : 0},
                {"first_after_event_seconds", first ? first - from : -1}};
}

// JSON object keys are text, so each Unix second is turned back into a number. Anything but an
// object gives an empty map; a key that is not a number throws.
std::map<long long, int> countsOf(const Json &object)
{
    std::map<long long, int> out;
    if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
            out[std::stoll(it.key())] = it.value().get<int>();
    return out;
}

// "accepting AMQP connection" lines of the broker logs, per Unix second.
std::map<long long, int> brokerConnects(const QStringList &logs)
{
    // Logs of several nodes add up in the same map, and a file that cannot be opened is skipped.
    std::map<long long, int> out;
    for (const QString &path : logs) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (!line.contains("accepting AMQP connection") || line.size() < 32)
                continue;
            // "2026-12-18 01:20:00.123456+00:00 [info] ..."
            QDateTime at = QDateTime::fromString(QString::fromLatin1(line.left(19)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The offset starts at index 26, after 19 characters of date and time and 7 of
            // fraction. In the line above, the next space is at 32, which leaves the six
            // characters "+00:00".
            const int zone = line.indexOf(' ', 19);
            const QByteArray offset = zone > 26 ? line.mid(26, zone - 26) : QByteArray();
            int seconds = 0;
            // "+05:30" becomes 5 * 3600 + 30 * 60 = 19800 seconds and "-02:00" becomes -7200.
            // Without a six-character offset the time is taken as UTC.
            if (offset.size() == 6)
                seconds = (offset.mid(1, 2).toInt() * 3600 + offset.mid(4, 2).toInt() * 60) * (offset[0] == '-' ? -1 : 1);
            // Parsing gave a local time, so the same date and clock reading are put together again
            // with the log's own offset before conversion to Unix seconds.
            at = QDateTime(at.date(), at.time(), Qt::OffsetFromUTC, seconds);
            if (at.isValid())
                ++out[at.toSecsSinceEpoch()];
        }
    }
    return out;
}

// Runs the text through the shell, so pipes and several commands work, and its output appears
// among this program's own. A shell ended by a crash or signal gives -1 instead of an exit code.
QCoro::Task<int> runCommand(const QString &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    co_await qCoro(process).waitForFinished(std::chrono::minutes(5));
    co_return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Owns the displays and everything they share, and drives them through one run: start, steady
// phase, optional outage, report. It all happens in coroutines on one event loop, so the counters
// need no locks here.
class Fleet {
public:
    // The back end is built from the stored options, not from the moved parameter, which relies on
    // the options being declared first.
    explicit Fleet(Options options)
        : m_options(std::move(options)), m_backend(m_options.sim, m_options.componentKey)
    {
    }

    QCoro::Task<int> run();

private:
    int count(const std::function<bool(const FleetDisplay &)> &test) const
    {
        return int(std::count_if(m_displays.begin(), m_displays.end(), [&test](const auto &d) { return test(*d); }));
    }
    // Waits up to `bound`, checking once a tenth of a second; whether `done` held.
    QCoro::Task<bool> until(std::function<bool()> done, Steady::duration bound)
    {
        // The condition is tested before the time, so it is checked at least once even with a zero
        // bound, and once more after the last pause.
        const auto end = Steady::now() + bound;
        while (!done()) {
            if (Steady::now() >= end)
                co_return false;
            co_await gs::delay(gs::Millis(100));
        }
        co_return true;
    }
    // Counts displays that are not consuming or, while a stream runs, have had no delivery for
    // longer than the deaf window. At rate 0 silence is normal, so only the lost link counts. With
    // the window at 5, a display last served 6 seconds ago is deaf.
    int deaf() const
    {
        const auto now = Steady::now();
        const bool publishing = m_options.rate > 0;
        return count([&](const FleetDisplay &d) {
            return !d.consuming() || (publishing && now - d.lastDelivered() > std::chrono::seconds(m_options.deafWindow));
        });
    }
    // Whether every display shows `seq` or a later context within 30 s.
    QCoro::Task<bool> heardBy(long long seq)
    {
        // Callers pass the first number of a round, so any context of that round or a later one
        // satisfies a display.
        auto waiting = until([this, seq] { return count([seq](const FleetDisplay &d) { return d.shownSeq() >= seq; }) == int(m_displays.size()); },
                             std::chrono::seconds(30));
        co_return co_await waiting;
    }
    // One round of contexts for every display; the sequence numbers it used.
    QCoro::Task<std::pair<long long, long long>> publishRound()
    {
        // Missing numbers in the answer become 0, and the outage phase reads a first number of 0
        // as no round.
        auto sending = m_backend.send(QByteArrayLiteral("POST"), QStringLiteral("/__sim/fleet/publish"), Json::object());
        const Json answer = co_await sending;
        co_return std::pair<long long, long long>{answer.value("from", 0LL), answer.value("to", 0LL)};
    }

    Options m_options;
    Backend m_backend;
    Tally m_tally;
    // Declared after the back end and the tally, so the displays, which hold references to both,
    // are destroyed before them.
    std::vector<std::unique_ptr<FleetDisplay>> m_displays;
    Json m_figures = Json::object();
};

// Goes through the whole run and returns the exit status: 2 without a password, 1 for a failed
// check, otherwise 0. A failed back end request outside the outage round leaves as an exception,
// which main turns into status 1.
QCoro::Task<int> Fleet::run()
{
    const QByteArray password = qgetenv("POS_SIM_PASSWORD");
    if (password.isEmpty()) {
        std::fputs("fleet-sim: POS_SIM_PASSWORD is not set\n", stderr);
        co_return 2;
    }
    auto signingIn = m_backend.signIn(m_options.realm, m_options.clientId, m_options.user, QString::fromUtf8(password));
    co_await signingIn;
    {
        // Needs the token from the sign-in, and comes before the first display connects.
        auto resetting = m_backend.send(QByteArrayLiteral("POST"), QStringLiteral("/__sim/fleet/reset"), Json::object());
        co_await resetting;
    }
    const int n = m_options.displays;
    // Eight hex digits of a fresh UUID go into every display and terminal id, so that two runs do
    // not share ids.
    const QString run = QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Taken before any display exists; the memory per display is the growth from here divided by
    // their number.
    const long long rssBefore = rssKb(QStringLiteral("self"));
    m_figures["displays"] = n;
    m_figures["rate_per_display"] = m_options.rate;
    m_figures["spread"] = !m_options.herd;

    // Start: displays boot over a few seconds, as a fleet powered on does.
    const auto started = Steady::now();
    for (int i = 0; i < n; ++i) {
        m_displays.push_back(std::make_unique<FleetDisplay>(i, run, m_backend, m_tally, m_options.herd));
        // Runs on its own while the loop goes on. Its failures land in the tally rather than here.
        gs::detach(m_displays.back()->start());
        // Starts go out in tenths of a second: 200 per second means a pause of 100 ms after every
        // 20 displays. The lower bound of 1 avoids a division by zero for values under 10.
        if ((i + 1) % std::max(1, m_options.startPerSecond / 10) == 0)
            co_await gs::delay(gs::Millis(100));
    }
    // The limit grows with the fleet: 50 displays get 70 seconds, 1000 get 260. A display counts
    // once its listener consumes and its subscribe was answered.
    auto coming = until([this, n] { return count([](const FleetDisplay &d) { return d.consuming() && d.subscribed(); }) == n; },
                        std::chrono::seconds(60 + n / 5));
    const bool up = co_await coming;
    m_figures["start"] = Json{{"all_consuming", up}, {"seconds", seconds(Steady::now() - started)},
                              {"consuming", count([](const FleetDisplay &d) { return d.consuming(); })},
                              {"failures", m_tally.startFailures}};
    std::cerr << "fleet-sim: " << count([](const FleetDisplay &d) { return d.consuming(); }) << " of " << n << " consuming after "
              << seconds(Steady::now() - started) << " s" << std::endl;
    // With --check the run ends here, without the summary line or the JSON file. Otherwise it goes
    // on for the figures, but the result stays failed.
    if (!up) {
        std::cerr << "fleet-sim: not every display came up" << std::endl;
        if (m_options.check)
            co_return 1;
    }
    bool ok = up;

    // Steady updates: publish -> applied, memory and CPU.
    const QStringList brokerPids = [this] {
        QStringList pids;
        for (qint64 pid : m_options.brokerPids)
            pids << QString::number(pid);
        return pids;
    }();
    // Sums the CPU time of all given nodes since each began, so only the difference between two
    // calls is meaningful.
    auto brokerCpu = [&brokerPids] {
        double total = 0;
        for (const QString &pid : brokerPids)
            total += cpuSeconds(pid);
        return total;
    };
    // The simulator's back end publishes by itself from here on, through the outage too, until the
    // stop request near the end.
    if (m_options.rate > 0) {
        Json body = Json::object();
        body["rate"] = m_options.rate;
        body["threads"] = m_options.threads;
        auto starting = m_backend.send(QByteArrayLiteral("POST"), QStringLiteral("/__sim/fleet/start"), std::move(body));
        co_await starting;
        // The first seconds fill queues and caches; measure after them.
        co_await gs::delay(gs::Millis(3000));
    }
    {
        const double cpuBefore = cpuSeconds(QStringLiteral("self"));
        const double brokerBefore = brokerCpu();
        const auto from = Steady::now();
        // Switched on only for this phase, so contexts applied during the start or the outage do
        // not enter the percentiles.
        m_tally.recordLatency = true;
        if (m_options.rate > 0) {
            int maxDeaf = 0;
            for (int s = 0; s < m_options.seconds; ++s) {
                co_await gs::delay(gs::Millis(1000));
                // Sampled once a second and kept as the worst value. It is reported only and does
                // not decide whether the run passed.
                maxDeaf = std::max(maxDeaf, deaf());
            }
            m_figures["steady_max_deaf"] = maxDeaf;
        } else {
            // No steady stream: one round proves every display hears.
            auto publishing = publishRound();
            const auto round = co_await publishing;
            auto hearing = heardBy(round.first);
            const bool heard = co_await hearing;
            m_figures["first_round_heard"] = heard;
            ok = ok && heard;
        }
        m_tally.recordLatency = false;
        // The same interval divides both CPU differences: 3 CPU seconds over 30 are 10 percent.
        // Work on several cores can exceed 100.
        const double wall = seconds(Steady::now() - from);
        long long brokerRss = 0;
        for (const QString &pid : brokerPids)
            brokerRss += rssKb(pid);
        const long long rss = rssKb(QStringLiteral("self"));
        // At p 1.0 the rank is the last index, so the same function gives the maximum. Without
        // samples all three are 0.
        m_figures["applied_ms"] = Json{{"samples", m_tally.latencies.size()},
                                       {"p50", percentile(m_tally.latencies, 0.50)},
                                       {"p99", percentile(m_tally.latencies, 0.99)},
                                       {"max", percentile(m_tally.latencies, 1.0)}};
        m_figures["fleet_sim"] = Json{{"rss_mb", double(rss) / 1024.0},
                                      {"rss_per_display_kb", double(rss - rssBefore) / double(std::max(1, n))},
                                      {"cpu_percent", 100.0 * (cpuSeconds(QStringLiteral("self")) - cpuBefore) / wall}};
        if (!brokerPids.isEmpty())
            m_figures["broker"] = Json{{"rss_mb", double(brokerRss) / 1024.0}, {"cpu_percent", 100.0 * (brokerCpu() - brokerBefore) / wall}};
    }

    // The outage.
    if (!m_options.down.isEmpty()) {
        // The outage begins on a new second: the figures per second after it
        // hold nothing of the start.
        co_await gs::delay(gs::Millis(1010 - QDateTime::currentMSecsSinceEpoch() % 1000));
        // At 300 ms into a second the wait above is 1010 - 300 = 710 ms, which ends 10 ms into the
        // next one. The wall clock second selects the per-second figures, while the steady time
        // below measures durations.
        const long long eventSecond = unixNow();
        const auto event = Steady::now();
        std::cerr << "fleet-sim: outage: " << m_options.down.toStdString() << std::endl;
        // Connections the broker accepted, per second: sampled while the
        // outage commands run too, since displays reconnect meanwhile.
        std::map<long long, int> opened;
        // The counter is cumulative, so it is read here first to leave out the connections made at
        // the start. A rise from 200 to 230 between two samples adds 30 to the current second.
        long long openedSoFar = gs::AmqpClient::connectionsOpened();
        auto countOpened = [&opened, &openedSoFar] {
            const long long now = gs::AmqpClient::connectionsOpened();
            if (now > openedSoFar)
                opened[unixNow()] += int(now - openedSoFar);
            openedSoFar = now;
        };
        QTimer sampler;
        // The timer keeps a copy of the function, but its captures are references, so the ticks
        // and the direct call further down update the same counts.
        QObject::connect(&sampler, &QTimer::timeout, &sampler, countOpened);
        sampler.start(250);
        auto downing = runCommand(m_options.down);
        // The exit codes of both commands are written to the figures but do not fail the run.
        const int downStatus = co_await downing;
        std::pair<long long, long long> outage{0, 0};
        if (m_options.outageRound) {
            // The back end may be affected by the outage as well, so a failure here is only
            // reported. The pair then stays at zero and no outage context is waited for.
            try {
                auto publishing = publishRound();
                outage = co_await publishing;
            } catch (const std::exception &e) {
                std::cerr << "fleet-sim: the outage round failed: " << e.what() << std::endl;
            }
        }
        int upStatus = 0;
        if (!m_options.up.isEmpty()) {
            auto upping = runCommand(m_options.up);
            upStatus = co_await upping;
        }
        // Both hold the seconds from the start of the outage to the first poll at which the whole
        // fleet met the condition, and stay empty if it never did. A later loss does not reset
        // them.
        std::optional<double> allBack;
        std::optional<double> outageShown;
        int maxDeafAfter = 0;
        int lastDeaf = 0;
        // Only a checked run without a stream may stop as soon as everything is back; with a
        // stream the full time is watched, so that late deafness is seen.
        const bool stopEarly = m_options.check && m_options.rate <= 0;
        // The time is counted from the start of the outage, so whatever the two commands took is
        // already used up.
        while (seconds(Steady::now() - event) < m_options.observe) {
            co_await gs::delay(gs::Millis(250));
            const double t = seconds(Steady::now() - event);
            if (!allBack && count([](const FleetDisplay &d) { return d.consuming(); }) == n)
                allBack = t;
            if (outage.first && !outageShown && count([&outage](const FleetDisplay &d) { return d.shownSeq() >= outage.first; }) == n)
                outageShown = t;
            lastDeaf = deaf();
            // Displays get this long to recover before deafness counts. With the defaults, 60 and
            // 90, the last 30 seconds are judged.
            if (t >= m_options.deafAfter)
                maxDeafAfter = std::max(maxDeafAfter, lastDeaf);
            if (stopEarly && allBack && (!outage.first || outageShown))
                break;
        }
        // A null time means that the fleet was never seen complete, as opposed to a time of 0.
        Json figures{{"down_status", downStatus},
                     {"up_status", upStatus},
                     {"all_consuming_after_seconds", allBack ? Json(*allBack) : Json()},
                     {"consuming_at_end", count([](const FleetDisplay &d) { return d.consuming(); })},
                     {"resyncs", m_tally.resyncs},
                     {"resync_failures", m_tally.resyncFailures}};
        if (outage.first) {
            figures["outage_context_shown_after_seconds"] = outageShown ? Json(*outageShown) : Json();
            // The first few that missed it, for whoever reads a failed run.
            Json missed = Json::array();
            for (const auto &d : m_displays)
                if (d->shownSeq() < outage.first && missed.size() < 5)
                    missed.push_back(Json{{"display", d->displayId().toStdString()}, {"consuming", d->consuming()},
                                          {"shown", d->shownSeq()}, {"resyncs", d->resyncs()}});
            if (!missed.empty()) {
                figures["outage_context_missed_by"] = missed;
                figures["outage_round"] = Json::array({outage.first, outage.second});
            }
        }
        // Left out when the watch ended before that point, since nothing was judged then. The key
        // carries the setting, such as max_deaf_after_60_s, and the summary below builds the same
        // text to find it.
        if (seconds(Steady::now() - event) >= m_options.deafAfter)
            figures["max_deaf_after_" + std::to_string(m_options.deafAfter) + "_s"] = maxDeafAfter;
        // After it: the next context reaches every display.
        if (m_options.check) {
            // A fresh round shows that the restored links really deliver, which consuming alone
            // does not prove.
            auto publishing = publishRound();
            const auto round = co_await publishing;
            auto hearing = heardBy(round.first);
            const bool heard = co_await hearing;
            figures["deaf_after_recovery"] = n - count([round](const FleetDisplay &d) { return d.shownSeq() >= round.first; });
            // To pass, the fleet must have been complete, shown the outage context if there was
            // one, heard the new round, and had no deaf display after the grace time.
            ok = ok && allBack && (!outage.first || outageShown) && heard && maxDeafAfter == 0;
        }
        auto asking = m_backend.send(QByteArrayLiteral("GET"), QStringLiteral("/__sim/fleet/stats"), Json());
        const Json stats = co_await asking;
        // These are the subscribes as the back end counted them; the next figure is the same
        // demand as the displays made it, so a difference between them shows queueing on the way.
        figures["resync_requests"] = spread(countsOf(stats.value("subscribes_per_second", Json::object())), eventSecond);
        figures["resyncs_asked"] = spread(m_tally.resyncsAsked, eventSecond);
        // Picks up connections opened since the timer's last tick.
        countOpened();
        figures["broker_connections"] = spread(opened, eventSecond);
        // The broker's own log says the same where it kept up; under a burst
        // it drops lines ("switched ... to drop mode"), so it is a floor.
        if (!m_options.brokerLogs.isEmpty())
            figures["broker_log_connections"] = spread(brokerConnects(m_options.brokerLogs), eventSecond);
        m_figures["outage"] = figures;
    }
    // Same condition as the start request, so the stop is sent only when a stream was begun.
    if (m_options.rate > 0)
    {
        auto stopping = m_backend.send(QByteArrayLiteral("POST"), QStringLiteral("/__sim/fleet/stop"), Json::object());
        co_await stopping;
    }
    // Set before the references below are taken: ordered_json keeps its members in a vector, so
    // adding a key afterwards could move what they refer to.
    m_figures["passed"] = ok;

    // One line for a person, the whole for a file.
    const Json &a = m_figures["applied_ms"];
    const Json &f = m_figures["fleet_sim"];
    std::printf("fleet-sim: %d displays%s at %g/s: applied p50 %.1f ms p99 %.1f ms (%zu samples); fleet-sim RSS %.0f MB (%.0f KB/display), CPU %.0f%%",
                n, m_options.herd ? " (no spread)" : "", m_options.rate, a["p50"].get<double>(), a["p99"].get<double>(), a["samples"].get<std::size_t>(), f["rss_mb"].get<double>(),
                f["rss_per_display_kb"].get<double>(), f["cpu_percent"].get<double>());
    // Present only when broker process ids were given.
    if (m_figures.contains("broker"))
        std::printf("; broker RSS %.0f MB, CPU %.0f%%", m_figures["broker"]["rss_mb"].get<double>(), m_figures["broker"]["cpu_percent"].get<double>());
    if (m_figures.contains("outage")) {
        const Json &o = m_figures["outage"];
        // The temporary byte array that holds the formatted time lives until the printf call is
        // complete, so the pointer into it is valid there.
        std::printf("; outage: all consuming after %s s, resyncs asked %lld/s peak over %lld s, served %lld/s peak over %lld s",
                    o["all_consuming_after_seconds"].is_null() ? "never" : QByteArray::number(o["all_consuming_after_seconds"].get<double>(), 'f', 1).constData(),
                    o["resyncs_asked"]["peak_per_second"].get<long long>(), o["resyncs_asked"]["spread_seconds"].get<long long>(),
                    o["resync_requests"]["peak_per_second"].get<long long>(), o["resync_requests"]["spread_seconds"].get<long long>());
        std::printf(", connections %lld/s peak over %lld s", o["broker_connections"]["peak_per_second"].get<long long>(),
                        o["broker_connections"]["spread_seconds"].get<long long>());
        const std::string deafKey = "max_deaf_after_" + std::to_string(m_options.deafAfter) + "_s";
        if (o.contains(deafKey))
            std::printf(", deaf after %d s: %d", m_options.deafAfter, o[deafKey].get<int>());
    }
    std::printf("%s\n", m_options.check ? (ok ? " — passed" : " — FAILED") : "");
    std::fflush(stdout);
    if (!m_options.json.isEmpty()) {
        std::ofstream out(m_options.json.toStdString());
        out << m_figures.dump(2) << '\n';
    }
    // A failure changes the exit status only with --check; without it the run is a measurement and
    // ends with 0.
    co_return m_options.check && !ok ? 1 : 0;
}

// Everything the listeners log stays out of the way of the figures: the
// fleet's own lines are its output.
void quietRegistry()
{
    // Provides the services that the listeners take from the registry, so it must run before the
    // fleet is built. The logger gets empty output lists, and the lazy entries are created on
    // first use.
    auto &r = gs::registry();
    r.registerSingleton<gs::Clock>(std::make_shared<gs::RealClock>());
    gs::registerUtilsTimerFactory();
    r.registerLazySingleton<gs::ToolsEventBus>([] { return std::make_shared<gs::ToolsEventBus>(); });
    r.registerLazySingleton<gs::Logger>([] { return std::make_shared<gs::Logger>(gs::LogOutputs{}, gs::LogOutputs{}); });
}

} // namespace

// Checks the options, prepares the process and runs the fleet on the event loop. Bad options give
// status 2, like a missing password, and an error during the run gives 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Many displays' live cores against one broker"));
    parser.addHelpOption();
    const QList<QCommandLineOption> options{
        {QStringLiteral("sim"), QStringLiteral("pos-sim's address"), QStringLiteral("url")},
        {QStringLiteral("displays"), QStringLiteral("how many displays (50)"), QStringLiteral("n")},
        {QStringLiteral("rate"), QStringLiteral("contexts per second per display; 0: one round only (1)"), QStringLiteral("r")},
        {QStringLiteral("seconds"), QStringLiteral("steady phase (30)"), QStringLiteral("s")},
        {QStringLiteral("threads"), QStringLiteral("pos-sim's publishing connections (4)"), QStringLiteral("n")},
        {QStringLiteral("start-per-second"), QStringLiteral("displays started per second (200)"), QStringLiteral("n")},
        {QStringLiteral("down"), QStringLiteral("shell command that starts the outage"), QStringLiteral("command")},
        {QStringLiteral("up"), QStringLiteral("shell command that ends it"), QStringLiteral("command")},
        {QStringLiteral("outage-round"), QStringLiteral("publish one context to every display during the outage")},
        {QStringLiteral("observe"), QStringLiteral("seconds watched after the outage began (90)"), QStringLiteral("s")},
        {QStringLiteral("deaf-after"), QStringLiteral("from when on a deaf display counts (60)"), QStringLiteral("s")},
        {QStringLiteral("broker-log"), QStringLiteral("a broker node's log file"), QStringLiteral("file")},
        {QStringLiteral("broker-pid"), QStringLiteral("a broker node's process"), QStringLiteral("pid")},
        {QStringLiteral("json"), QStringLiteral("write every figure here"), QStringLiteral("file")},
        {QStringLiteral("check"), QStringLiteral("exit 1 unless every display came back and hears")},
        {QStringLiteral("herd"), QStringLiteral("reconnect and catch up without the random spread, for comparison")},
        {QStringLiteral("ca"), QStringLiteral("speak TLS to the broker, trusting this PEM file's authorities"), QStringLiteral("file")},
    };
    parser.addOptions(options);
    // Handles --help and unknown options itself by ending the program.
    parser.process(app);
    Options o;
    o.sim = QUrl(parser.value(QStringLiteral("sim")));
    if (!o.sim.isValid() || o.sim.isEmpty()) {
        std::fputs("fleet-sim: --sim URL is required\n", stderr);
        return 2;
    }
    // An option that was not given reads as empty text and takes the fallback, while other text
    // that is not a number ends the program. Whole-number options are cut, so 2.7 displays become
    // 2.
    auto number = [&parser](const char *name, double fallback) {
        const QString text = parser.value(QString::fromLatin1(name));
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!text.isEmpty() && !ok) {
            std::fprintf(stderr, "fleet-sim: --%s: not a number: %s\n", name, qPrintable(text));
            std::exit(2);
        }
        return text.isEmpty() ? fallback : value;
    };
    // The fallbacks are the defaults of the structure; the help texts above repeat them by hand,
    // so a change has to be made in both places.
    o.displays = int(number("displays", o.displays));
    o.rate = number("rate", o.rate);
    o.seconds = int(number("seconds", o.seconds));
    o.threads = int(number("threads", o.threads));
    o.startPerSecond = int(number("start-per-second", o.startPerSecond));
    o.observe = int(number("observe", o.observe));
    o.deafAfter = int(number("deaf-after", o.deafAfter));
    o.down = parser.value(QStringLiteral("down"));
    o.up = parser.value(QStringLiteral("up"));
    o.outageRound = parser.isSet(QStringLiteral("outage-round"));
    o.brokerLogs = parser.values(QStringLiteral("broker-log"));
    for (const QString &pid : parser.values(QStringLiteral("broker-pid")))
        o.brokerPids << pid.toLongLong();
    o.json = parser.value(QStringLiteral("json"));
    o.check = parser.isSet(QStringLiteral("check"));
    o.herd = parser.isSet(QStringLiteral("herd"));
    // Has to happen before the fleet creates its first display. Without --ca the path is empty and
    // the TLS links stay unset.
    FleetDisplay::setBrokerAuthorities(parser.value(QStringLiteral("ca")));
    if (o.displays < 1 || o.rate < 0 || o.seconds < 0) {
        std::fputs("fleet-sim: --displays must be at least 1, --rate and --seconds not negative\n", stderr);
        return 2;
    }
    // A thousand listeners each hold a socket and a worker thread.
    rlimit files{};
    // Raises the soft limit to the hard one, which needs no privileges. If that fails the run goes
    // on with the old limit.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    qputenv("GS_LOG_QUIET", "1");
    quietRegistry();
    int status = 1;
    {
        // The inner block destroys the fleet, and with it every display and its listener, before
        // the clients are waited for below.
        Fleet fleet(o);
        try {
            // Keeps the event loop turning until the run completes, and passes on its exception if
            // it ends with one.
            status = gs::waitFor(fleet.run());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "fleet-sim: %s\n", e.what());
            status = 1;
        }
    }
    // Comes after the displays are disposed of, so that their broker clients are already closing,
    // and before the application object goes.
    gs::AmqpClient::finishAll(gs::Millis(5000));
    return status;
}
