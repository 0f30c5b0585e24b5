/*
 * Plays the POS for a whole set of displays: a subscribe task adds a display to a list or updates
 * it, and a publish gives a listed display a new made-up order and sends it through the broker.
 * Publishing is driven over HTTP, as one round inside the request or by background threads that
 * run until stopped. Both take numbers from one shared counter, which doubles as the order number.
 * m_mutex guards the list and the per-second counts and is released before the broker is spoken
 * to.
 */
#include "fleet.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace possim {

using Json = nlohmann::ordered_json;

namespace {

// Wall-clock time, as the counts are keyed by Unix second. The pacing in start() uses the steady
// clock, which does not jump when the system time is set.
long long unixSecond()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void reply(httplib::Response &res, int status, const Json &body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// The map is sorted and ordered_json keeps insertion order, so the seconds come out ascending. A
// second without events has no entry.
Json perSecond(const std::map<long long, int> &counts)
{
    Json out = Json::object();
    for (const auto &[second, count] : counts)
        out[std::to_string(second)] = count;
    return out;
}

} // namespace

// The publisher threads use this object's members, and destroying a std::thread that is still
// joinable would end the program.
Fleet::~Fleet()
{
    stop();
}

void Fleet::install(httplib::Server &server)
{
    // One round: the next context for every display, now. Answers once the
    // broker has taken (or refused) each, with the range of sequence numbers
    // the round used.
    server.Post("/__sim/fleet/publish", [this](const httplib::Request &, httplib::Response &res) {
        // One round at a time and no reset during it, so indexes below count stay valid although
        // m_mutex is released.
        std::lock_guard round(m_roundMutex);
        std::size_t count = 0;
        {
            std::lock_guard lock(m_mutex);
            count = m_displays.size();
        }
        // With 10 numbers used and 3 displays the round answers from 11, to 13; with no displays,
        // from 11, to 10. Steady publishers draw on the same counter, so the range can include
        // their numbers while they run.
        const long long from = m_seq + 1;
        int published = 0;
        int failed = 0;
        Publisher publisher(m_broker);
        for (std::size_t i = 0; i < count; ++i)
            (publishNext(publisher, i) ? published : failed) += 1;
        reply(res, 200, Json{{"from", from}, {"to", m_seq.load()}, {"published", published}, {"failed", failed}});
    });
    // Body: {"rate": contexts per second per display, "threads": publishing connections}.
    server.Post("/__sim/fleet/start", [this](const httplib::Request &req, httplib::Response &res) {
        // Malformed text does not throw here but gives a discarded value, which is not an object,
        // so the defaults apply as they do for an empty body.
        const Json body = Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
        const double rate = body.is_object() ? body.value("rate", 1.0) : 1.0;
        const int threads = body.is_object() ? body.value("threads", 4) : 4;
        if (!(rate > 0 && rate <= 100) || threads < 1 || threads > 64) {
            reply(res, 400, Json{{"detail", "rate in (0, 100], threads in [1, 64]"}});
            return;
        }
        std::lock_guard control(m_controlMutex);
        // A second start replaces the running publishers instead of adding to them.
        stop();
        start(rate, unsigned(threads));
        reply(res, 202, Json{{"publishing", true}});
    });
    server.Post("/__sim/fleet/stop", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard control(m_controlMutex);
        stop();
        reply(res, 200, Json{{"publishing", false}});
    });
    // A new run: no displays, no figures.
    server.Post("/__sim/fleet/reset", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard control(m_controlMutex);
        std::lock_guard round(m_roundMutex);
        // Must come before m_mutex is taken: the publishers need that mutex to finish their
        // current step, so joining them while holding it could wait forever.
        stop();
        std::lock_guard lock(m_mutex);
        m_displays.clear();
        m_byId.clear();
        m_connectsPerSecond.clear();
        m_subscribesPerSecond.clear();
        m_failuresPerSecond.clear();
        // m_seq is left alone, so order numbers go on rising across runs.
        m_published = 0;
        m_failed = 0;
        reply(res, 200, Json{{"reset", true}});
    });
    server.Get("/__sim/fleet/stats", [this](const httplib::Request &, httplib::Response &res) { reply(res, 200, stats()); });
}

void Fleet::connected()
{
    std::lock_guard lock(m_mutex);
    ++m_connectsPerSecond[unixSecond()];
}

// A new display goes to the end of the list, and its index holds until a reset, as nothing else
// removes entries. A repeated subscribe updates the entry in place, so the display is not listed
// twice. The context returned may be one the broker refused, which lets a display catch up on what
// it missed.
std::optional<Json> Fleet::subscribed(const std::string &displayId, const std::string &posTerminalId, const std::string &componentKey)
{
    std::lock_guard lock(m_mutex);
    ++m_subscribesPerSecond[unixSecond()];
    auto it = m_byId.find(displayId);
    if (it == m_byId.end()) {
        m_byId.emplace(displayId, m_displays.size());
        m_displays.push_back(Display{displayId, posTerminalId, componentKey, Json()});
        return std::nullopt;
    }
    Display &d = m_displays[it->second];
    d.posTerminalId = posTerminalId;
    d.componentKey = componentKey;
    if (d.current.is_null())
        return std::nullopt;
    return d.current;
}

// Only the terminal and the number vary: seq 17 gives id "fleet-17" and number "17". Json::array()
// is spelled out for lists because nlohmann reads a brace list of string-keyed pairs as an object.
Json Fleet::context(const std::string &posTerminalId, long long seq)
{
    const std::string number = std::to_string(seq);
    Json line = {{"itemType", 1},
                 {"primary",
                  {{"name", "Пельмени сибирские"}, {"quantity", "1"}, {"price", "420.00"}, {"cost", "420.00"},
                   {"modifiers", Json::array({{{"name", "Сметана"}, {"quantity", "1"}, {"price", "40.00"}, {"cost", "40.00"}}})}}},
                 {"modifiers", Json::array()}};
    Json drink = {{"itemType", 1},
                  {"primary", {{"name", "Морс клюквенный"}, {"quantity", "2"}, {"price", "150.00"}, {"cost", "300.00"}, {"modifiers", Json::array()}}},
                  {"modifiers", Json::array()}};
    return Json{{"terminalId", posTerminalId},
                {"currentPosScreen", "OrderScreen"},
                {"orderOpened", true},
                {"order",
                 {{"id", "fleet-" + number},
                  {"number", number},
                  {"status", "New"},
                  {"discountAmount", "0"},
                  {"orderItems", Json::array({line, drink})}}}};
}

// Takes a number and stores the context under the lock, then publishes from copies without it, so
// a slow broker does not hold up subscribes or stats. The number is spent even if the publish
// fails. An index past the end returns false and uses no number.
bool Fleet::publishNext(Publisher &publisher, std::size_t index)
{
    std::string displayId;
    std::string key;
    Json context;
    {
        std::lock_guard lock(m_mutex);
        if (index >= m_displays.size())
            return false;
        Display &d = m_displays[index];
        d.current = Fleet::context(d.posTerminalId, ++m_seq);
        displayId = d.id;
        key = d.componentKey;
        context = d.current;
    }
    const auto envelope = Publisher::contextEnvelope(displayId, key, context, Publisher::nowIso());
    // The outer handler sees only a failure of the second attempt, so a publish is counted once.
    // Both attempts send the same envelope and so the same sequence number.
    try {
        try {
            publisher.publish(displayId, key, envelope);
        } catch (const std::exception &) {
            // Once more on a fresh connection, as the POS does when its own
            // connection broke (a crashed node behind the balancer).
            publisher.publish(displayId, key, envelope);
        }
        ++m_published;
        return true;
    } catch (const std::exception &) {
        ++m_failed;
        std::lock_guard lock(m_mutex);
        ++m_failuresPerSecond[unixSecond()];
        return false;
    }
}

// Deals the indexes out in turn: with 10 displays and 4 threads, thread 1 gets 1, 5 and 9. No
// index goes to two threads, and with fewer displays than threads some lists are empty.
std::vector<std::size_t> Fleet::indexesOf(unsigned thread, unsigned threads)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::size_t> mine;
    for (std::size_t i = thread; i < m_displays.size(); i += threads)
        mine.push_back(i);
    return mine;
}

// Expects that no publishers are running and that rate is above 0, since the period is its
// inverse; the start route sees to both.
void Fleet::start(double rate, unsigned threads)
{
    m_running = true;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));
    for (unsigned t = 0; t < threads; ++t) {
        m_publishers.emplace_back([this, t, threads, period] {
            Publisher publisher(m_broker);
            auto origin = std::chrono::steady_clock::now();
            for (long long cycle = 0; m_running; ++cycle) {
                // Read anew each cycle, as subscribes add displays. The total read next can only
                // be equal or larger, because a reset joins these threads before it clears the
                // list, so i / total stays below 1.
                const std::vector<std::size_t> mine = indexesOf(t, threads);
                std::size_t total = 0;
                {
                    std::lock_guard lock(m_mutex);
                    total = m_displays.size();
                }
                if (mine.empty()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                // Spread over the period by index, so the broker sees a steady
                // stream rather than every display's update in one burst.
                for (const std::size_t i : mine) {
                    // At 2 per second the period is 500 ms; with 4 displays, index 1 in cycle 3 is
                    // due 3 * 500 + 125 = 1625 ms after origin. Counting from origin keeps small
                    // delays from adding up.
                    const auto at = origin + cycle * period
                        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * (double(i) / double(total)));
                    // Sleeps at most 50 ms at a time, so stop() need not wait out a long period.
                    while (m_running && std::chrono::steady_clock::now() < at)
                        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(at - std::chrono::steady_clock::now(),
                                                                                                   std::chrono::milliseconds(50)));
                    if (!m_running)
                        return;
                    publishNext(publisher, i);
                }
                // Fallen behind (a broker that is down answers slowly): go on
                // from now instead of catching up in a burst.
                const auto now = std::chrono::steady_clock::now();
                // A lag of up to one period past the next cycle's start is made up. With a 1 s
                // period and origin 0, cycle 4 ending at 7.5 s is past 6 s, so origin moves to 2.5
                // s and cycle 5 starts at once.
                if (now > origin + (cycle + 2) * period)
                    origin = now - (cycle + 1) * period;
            }
        });
    }
    std::cerr << "pos-sim fleet: publishing at " << rate << "/s per display on " << threads << " connections" << std::endl;
}

// Returns once each publisher has finished the publish it was in, so they send nothing afterwards.
// Does nothing harmful when none runs. The routes call it under m_controlMutex, as m_publishers
// has no lock of its own.
void Fleet::stop()
{
    m_running = false;
    for (auto &t : m_publishers)
        if (t.joinable())
            t.join();
    m_publishers.clear();
}

Json Fleet::stats()
{
    std::lock_guard lock(m_mutex);
    return Json{{"displays", m_displays.size()},
                {"published", m_published.load()},
                {"failed", m_failed.load()},
                {"seq", m_seq.load()},
                {"connects_per_second", perSecond(m_connectsPerSecond)},
                {"subscribes_per_second", perSecond(m_subscribesPerSecond)},
                {"failures_per_second", perSecond(m_failuresPerSecond)}};
}

} // namespace possim
