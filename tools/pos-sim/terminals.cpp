/*
 * Answers a display's connect, subscribe and image requests over HTTP and pushes order contexts to
 * it through the broker. Connect stores the display id and component key that later publishes are
 * addressed to, so publish and step requests get 409 while no display id is known. Subscribe
 * stores the terminal id used to fill placeholders and answers with the current context. Contexts
 * come from control requests, single scenario steps or the player thread; they are built and
 * stored as m_current under m_mutex, then published with the mutex released.
 */
#include "terminals.h"

#include "simulator.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <iostream>
#include <sstream>

namespace possim {

using Json = nlohmann::ordered_json;

namespace {

void reply(httplib::Response &res, int status, const Json &body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Only letters, digits, '-', '_' and '.' pass, so a name cannot contain a slash and stays one path
// component when joined to a folder. Two dots in a row are refused as well: "a.b.svg" passes,
// "a..svg" does not.
bool safeName(const std::string &name)
{
    if (name.empty() || name.size() > 100)
        return false;
    for (char c : name) {
        // The cast matters because isalnum is undefined for negative values, which bytes of
        // non-ASCII text can be where char is signed.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
            return false;
    }
    return name.find("..") == std::string::npos;
}

} // namespace

// The configured scenario is read once, here; an unreadable file or malformed JSON throws, so no
// object is created. Without a path m_scenario stays null and idleContext uses its built-in
// context.
Terminals::Terminals(TerminalsSettings settings, std::string baseUrl, Authorize authorize)
    : m_settings(std::move(settings)), m_baseUrl(std::move(baseUrl)), m_authorize(std::move(authorize))
{
    if (!m_settings.scenarioPath.empty()) {
        std::ifstream in(m_settings.scenarioPath);
        if (!in)
            throw std::runtime_error("scenario " + m_settings.scenarioPath + ": cannot be read");
        m_scenario = Json::parse(in);
    }
}

// The flag must be set before the join: the player checks it during its pauses and would otherwise
// play the whole scenario first. The join itself is required, as destroying a joinable std::thread
// ends the program.
Terminals::~Terminals()
{
    m_stop = true;
    if (m_player.joinable())
        m_player.join();
}

// Builds a copy recursively, replacing placeholders in string values; object keys, numbers,
// booleans and null stay as they are. It reads m_posTerminalId, so callers hold m_mutex.
Json Terminals::substitute(const Json &value) const
{
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        for (const auto &[from, to] : {std::pair<std::string, std::string>{"{base}", m_baseUrl}, {"{terminal}", m_posTerminalId}}) {
            // The search goes on behind the inserted text, so a replacement that contains its own
            // placeholder cannot loop forever. With terminal "T1", "{terminal}/{terminal}" becomes
            // "T1/{terminal}", the search resumes at 2, finds the second one at 3 and yields
            // "T1/T1".
            for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
                s.replace(at, from.size(), to);
        }
        return s;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto &v : value)
            out.push_back(substitute(v));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = substitute(it.value());
        return out;
    }
    return value;
}

// What a subscribe gets before any context was published: the first step of the configured
// scenario, else a plain main screen without an order. Expects m_mutex to be held, because of
// substitute.
Json Terminals::idleContext() const
{
    if (m_scenario.contains("steps") && !m_scenario["steps"].empty())
        return substitute(m_scenario["steps"][0]["context"]);
    return Json{{"terminalId", m_posTerminalId}, {"currentPosScreen", "MainScreen"}, {"orderOpened", false}};
}

// The handlers capture this, so the object must outlive the server's use of these routes.
void Terminals::install(httplib::Server &server)
{
    server.Put(R"(/api/v1/terminals/([^/]+)/components/([^/]+)/connect)",
               [this](const httplib::Request &req, httplib::Response &res) { onConnect(req, res); });
    server.Post(R"(/api/v1/terminals/([^/]+)/components/([^/]+)/tasks)",
                [this](const httplib::Request &req, httplib::Response &res) { onTask(req, res); });
    server.Get(R"(/images/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) { onImage(req, res); });
    server.Post("/__sim/publish", [this](const httplib::Request &req, httplib::Response &res) { onPublish(req, res); });
    server.Post("/__sim/scenario/play", [this](const httplib::Request &req, httplib::Response &res) {
        // Parsing without exceptions gives a discarded value for malformed text. That is no
        // object, so such a body plays the configured scenario with its own pauses, just like an
        // empty one.
        const Json body = Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
        std::optional<int> stepDelayMs;
        // 90000 becomes 60000 and -5 becomes 0; without the key the value stays empty and each
        // step's own delay applies.
        if (body.is_object() && body.contains("delayMs") && body["delayMs"].is_number_integer())
            stepDelayMs = std::clamp(body["delayMs"].get<int>(), 0, 60000);
        // play resolves the scenario before it starts the thread, so an unknown name still reaches
        // this handler as an exception. The 202 is also given when a session is already running.
        try {
            play(stepDelayMs, body.is_object() ? body.value("name", std::string()) : std::string());
        } catch (const std::exception &e) {
            reply(res, 404, Json{{"detail", e.what()}});
            return;
        }
        reply(res, 202, Json{{"playing", true}});
    });
    // A walkthrough steps through a scenario itself, one step when it is
    // ready for it: the labels as plain lines (for a shell), then each step.
    server.Get("/__sim/scenario/labels", [this](const httplib::Request &req, httplib::Response &res) { onScenarioLabels(req, res); });
    server.Post("/__sim/scenario/step", [this](const httplib::Request &req, httplib::Response &res) { onScenarioStep(req, res); });
    server.Get("/__sim/terminals", [this](const httplib::Request &, httplib::Response &res) { reply(res, 200, state()); });
}

// Takes m_mutex itself, so it must not be called with the mutex held; std::mutex is not recursive.
Json Terminals::state()
{
    std::lock_guard lock(m_mutex);
    return Json{{"display_id", m_displayId}, {"pos_terminal_id", m_posTerminalId}, {"connects", m_connects},
                {"tasks", m_tasks}, {"published", m_published}};
}

void Terminals::onConnect(const httplib::Request &req, httplib::Response &res)
{
    if (!m_authorize(req, res))
        return;
    if (m_fleet)
        m_fleet->connected();
    // Each connect overwrites the id and key, so publishes go to the display that connected last.
    std::lock_guard lock(m_mutex);
    m_displayId = percentDecode(req.matches[1]);
    m_componentKey = percentDecode(req.matches[2]);
    ++m_connects;
    // Without a PIN the key is left out altogether rather than sent empty.
    Json config = Json{{"session_timeout_minutes", m_settings.sessionTimeoutMinutes}};
    if (!m_settings.settingsPin.empty())
        config["settings_pin"] = m_settings.settingsPin;
    const auto &b = m_settings.broker;
    reply(res, 200,
          Json{{"id", "component-" + m_displayId},
               {"number", m_connects},
               {"rabbit_mq_config",
                {{"user", b.user}, {"password", b.password}, {"vhost", b.vhost}, {"host", b.host}, {"port", std::to_string(b.port)}}},
               {"config", {{"data", config}}},
               {"attributes", Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false).value("attributes", Json::array())},
               {"tasks", Json::array()}});
}

void Terminals::onTask(const httplib::Request &req, httplib::Response &res)
{
    if (!m_authorize(req, res))
        return;
    const Json body = Json::parse(req.body, nullptr, false);
    // The object check comes first because value() throws on anything else, including the
    // discarded result of a failed parse.
    if (!body.is_object() || body.value("method", "") != "guest_screen_subscribe") {
        reply(res, 422, Json{{"detail", "unknown task"}});
        return;
    }
    std::lock_guard lock(m_mutex);
    ++m_tasks;
    // Must be set before idleContext runs, which fills {terminal} from it.
    m_posTerminalId = percentDecode(req.matches[1]);
    if (body.contains("payload") && body["payload"].is_object())
        m_displayId = body["payload"].value("terminal_id", m_displayId);
    if (m_current.is_null())
        m_current = idleContext();
    Json answer = {{"id", "task-" + std::to_string(m_tasks)}, {"terminal_id", m_posTerminalId}, {"component_key", percentDecode(req.matches[2])},
                   {"relative_expiration", 60}, {"method", "guest_screen_subscribe"}, {"payload", body.value("payload", Json::object())},
                   {"status", m_settings.subscribeStatus}, {"updated_at", Publisher::nowIso()}, {"created_at", Publisher::nowIso()}};
    // A copy, so that a context from the fleet replaces this one answer and leaves m_current
    // alone.
    Json current = m_current;
    // The fleet is called with m_mutex held, so subscribed must not call back into methods here
    // that lock it.
    if (m_fleet) {
        if (auto own = m_fleet->subscribed(m_displayId, m_posTerminalId, percentDecode(req.matches[2])))
            current = std::move(*own);
    }
    // A failed subscribe is still HTTP 200; the display learns of it from the status in the body
    // and gets a message in place of a context.
    answer["result"] = m_settings.subscribeStatus == 3 ? current : Json{{"message", "терминал не отвечает"}};
    reply(res, 200, answer);
}

void Terminals::onImage(const httplib::Request &req, httplib::Response &res)
{
    const std::string name = req.matches[1];
    if (!safeName(name) || m_settings.imagesDir.empty()) {
        reply(res, 404, Json{{"detail", "no such image"}});
        return;
    }
    std::ifstream in(m_settings.imagesDir + "/" + name, std::ios::binary);
    if (!in) {
        reply(res, 404, Json{{"detail", "no such image"}});
        return;
    }
    std::ostringstream data;
    data << in.rdbuf();
    // The type follows the suffix alone, case-sensitively; every other name is served as PNG.
    const bool svg = name.size() > 4 && name.compare(name.size() - 4, 4, ".svg") == 0;
    res.set_content(data.str(), svg ? "image/svg+xml" : "image/png");
}

// Body: {"raw": "text"} published byte for byte, {"envelope": {...}} sent as
// is, or {"context": {...}, "created_at_offset_ms": N, "terminal_id": "..."}
// wrapped for the connected display (and answered by the next subscribe).
void Terminals::onPublish(const httplib::Request &req, httplib::Response &res)
{
    const Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
        reply(res, 400, Json{{"detail", "not a JSON object"}});
        return;
    }
    std::string displayId;
    std::string key;
    Json envelope;
    std::optional<std::string> raw;
    {
        // The lock covers only reading the target and building the message. The broker is
        // contacted afterwards with the local copies, so a slow link does not hold up other
        // requests.
        std::lock_guard lock(m_mutex);
        displayId = m_displayId;
        key = m_componentKey;
        if (body.contains("raw") && body["raw"].is_string()) {
            // Published as it stands: the tests' hostile publisher.
            raw = body["raw"].get<std::string>();
        } else if (body.contains("envelope")) {
            // Like a raw body, a ready envelope leaves m_current alone, so the next subscribe does
            // not return it.
            envelope = body["envelope"];
        } else {
            const Json context = substitute(body.value("context", Json::object()));
            const long long offset = body.value("created_at_offset_ms", 0LL);
            // A terminal_id in the body changes only the envelope; the message still goes to the
            // connected display's exchange.
            envelope = Publisher::contextEnvelope(body.value("terminal_id", displayId), key, context,
                                                  body.value("without_created_at", false) ? "" : Publisher::nowIso(offset));
            // Stored before the display check below, so a context refused with 409 is still what
            // the next subscribe starts from.
            m_current = context;
        }
    }
    if (displayId.empty()) {
        reply(res, 409, Json{{"detail", "no display has connected yet"}});
        return;
    }
    try {
        Publisher publisher(m_settings.broker);
        if (raw)
            publisher.publishRaw(displayId, key, *raw);
        else
            publisher.publish(displayId, key, envelope);
        // Reached only when publishing did not throw, so m_published leaves out failed attempts.
        std::lock_guard lock(m_mutex);
        ++m_published;
        reply(res, 200, Json{{"published", true}});
    } catch (const std::exception &e) {
        reply(res, 502, Json{{"detail", e.what()}});
    }
}

// Named scenarios are read from disk on each call, so edits to them take effect at once, unlike
// the configured one. With none configured an empty name returns null, on which the callers'
// value() throws.
Json Terminals::scenario(const std::string &name) const
{
    if (name.empty())
        return m_scenario;
    const auto slash = m_settings.scenarioPath.rfind('/');
    if (!safeName(name) || m_settings.scenarioPath.empty())
        throw std::runtime_error("no such scenario: " + name);
    // With "demo/a.json" configured, the name "b" gives "demo/b.json"; with plain "a.json" it
    // gives "./b.json".
    const std::string path = (slash == std::string::npos ? std::string(".") : m_settings.scenarioPath.substr(0, slash)) + "/" + name + ".json";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("no such scenario: " + name);
    const Json loaded = Json::parse(in, nullptr, false);
    if (!loaded.is_object() || !loaded.contains("steps") || !loaded["steps"].is_array())
        throw std::runtime_error("scenario " + name + " has no steps");
    return loaded;
}

// Locks m_mutex twice and publishes in between, so callers must not hold it. m_current is set
// before the broker is contacted: a subscribe arriving meanwhile gets the same context, and it
// stays set if publishing throws.
std::string Terminals::publishStep(Publisher &publisher, const Json &step)
{
    std::string displayId;
    std::string key;
    Json context;
    {
        std::lock_guard lock(m_mutex);
        displayId = m_displayId;
        key = m_componentKey;
        context = substitute(step.value("context", Json::object()));
        m_current = context;
    }
    publisher.publish(displayId, key, Publisher::contextEnvelope(displayId, key, context, Publisher::nowIso()));
    std::lock_guard lock(m_mutex);
    ++m_published;
    const std::string label = step.value("label", std::string("step"));
    std::cerr << "pos-sim scenario: " << label << std::endl;
    return label;
}

void Terminals::onScenarioLabels(const httplib::Request &req, httplib::Response &res)
{
    try {
        std::string lines;
        // value() returns a copy, which the loop keeps alive; a reference into the temporary
        // scenario would dangle. Steps keep their file order, so the first label belongs to index
        // 0.
        for (const Json &step : scenario(req.get_param_value("name")).value("steps", Json::array()))
            lines += step.value("label", std::string("step")) + "\n";
        res.set_content(lines, "text/plain; charset=utf-8");
    } catch (const std::exception &e) {
        reply(res, 404, Json{{"detail", e.what()}});
    }
}

// Body: {"name": scenario (empty: the configured one), "index": step from 0}.
// Answers once the broker has the step.
void Terminals::onScenarioStep(const httplib::Request &req, httplib::Response &res)
{
    const Json body = Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    if (!body.is_object() || !body.contains("index") || !body["index"].is_number_integer()) {
        reply(res, 400, Json{{"detail", "expected {\"name\": ..., \"index\": N}"}});
        return;
    }
    Json steps;
    try {
        steps = scenario(body.value("name", std::string())).value("steps", Json::array());
    } catch (const std::exception &e) {
        reply(res, 404, Json{{"detail", e.what()}});
        return;
    }
    const auto index = body["index"].get<long long>();
    // Checked as a signed number before the cast below, which would turn -1 into a huge index.
    // With three steps, 0 to 2 pass and 3 gives 404.
    if (index < 0 || index >= static_cast<long long>(steps.size())) {
        reply(res, 404, Json{{"detail", "no such step"}});
        return;
    }
    if (state().value("display_id", std::string()).empty()) {
        reply(res, 409, Json{{"detail", "no display has connected yet"}});
        return;
    }
    try {
        Publisher publisher(m_settings.broker);
        const std::string label = publishStep(publisher, steps[static_cast<std::size_t>(index)]);
        reply(res, 200, Json{{"published", true}, {"label", label}});
    } catch (const std::exception &e) {
        reply(res, 502, Json{{"detail", e.what()}});
    }
}

void Terminals::play(std::optional<int> stepDelayMs, const std::string &name)
{
    // Resolved before m_playing is set: a throw after that point would leave the flag on and block
    // later sessions.
    Json steps = scenario(name).value("steps", Json::array());
    // One session at a time; a finished one may be played again.
    if (m_playing.exchange(true))
        return;
    // The finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the program.
    if (m_player.joinable())
        m_player.join();
    m_player = std::thread([this, stepDelayMs, steps = std::move(steps)] {
        // Clears the flag on every way out of the thread, the early return on stop included. Being
        // declared before the publisher, it is destroyed after it, so a new session starts only
        // once the old publisher is gone.
        struct Done {
            std::atomic<bool> &flag;
            ~Done() { flag = false; }
        } done{m_playing};
        Publisher publisher(m_settings.broker);
        for (const Json &step : steps) {
            const int delayMs = stepDelayMs.value_or(step.value("delayMs", 2000));
            // Sleeps in slices of 50 ms so that the destructor waits for little more than one
            // slice, not a whole pause. 2000 ms take 40 slices; 120 ms round up to three, about
            // 150 ms.
            for (int waited = 0; waited < delayMs && !m_stop; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (m_stop)
                return;
            // A failed step is logged and the session goes on with the next one, for instance when
            // the display has not declared its exchange yet.
            try {
                publishStep(publisher, step);
            } catch (const std::exception &e) {
                std::cerr << "pos-sim scenario: publish failed: " << e.what() << std::endl;
            }
        }
    });
}

} // namespace possim
