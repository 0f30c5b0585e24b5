#pragma once

// The terminals service of the POS plug-in (connect, subscribe task), the
// broker side that pushes order contexts to the display, and a player for
// scripted cashier sessions.

#include "fleet.h"
#include "publisher.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace possim {

struct TerminalsSettings {
    Publisher::Broker broker;
    // What connect answers with (the broker credentials above travel too).
    int sessionTimeoutMinutes = 30;
    std::string settingsPin;
    // The answer status of subscribe tasks: 3 is success.
    int subscribeStatus = 3;
    std::string scenarioPath;
    std::string imagesDir;
};

class Terminals {
public:
    using Authorize = std::function<bool(const httplib::Request &, httplib::Response &)>;

    Terminals(TerminalsSettings settings, std::string baseUrl, Authorize authorize);
    ~Terminals();

    void install(httplib::Server &server);
    // Connects and subscribe tasks are reported to the fleet, which answers
    // a subscribe of a display it publishes for with that display's context.
    void setFleet(Fleet *fleet) { m_fleet = fleet; }

    // Plays the scenario once on its own thread; stepDelayMs replaces the
    // scenario's pauses (tests play it quickly). `name` picks another
    // scenario beside the configured one ("<name>.json" in its folder).
    void play(std::optional<int> stepDelayMs = std::nullopt, const std::string &name = {});
    // The scenario of that name (empty: the configured one); throws
    // std::runtime_error when there is none.
    nlohmann::ordered_json scenario(const std::string &name) const;
    nlohmann::ordered_json state();

private:
    void onConnect(const httplib::Request &req, httplib::Response &res);
    void onTask(const httplib::Request &req, httplib::Response &res);
    void onImage(const httplib::Request &req, httplib::Response &res);
    void onPublish(const httplib::Request &req, httplib::Response &res);
    void onScenarioLabels(const httplib::Request &req, httplib::Response &res);
    void onScenarioStep(const httplib::Request &req, httplib::Response &res);
    // Sends one step's context to the connected display (throws when the
    // broker cannot take it); the step's label.
    std::string publishStep(Publisher &publisher, const nlohmann::ordered_json &step);
    nlohmann::ordered_json substitute(const nlohmann::ordered_json &value) const;
    nlohmann::ordered_json idleContext() const;

    TerminalsSettings m_settings;
    std::string m_baseUrl;
    Authorize m_authorize;
    std::mutex m_mutex;
    std::string m_displayId;
    std::string m_componentKey = "virur-iziriv-idu";
    std::string m_posTerminalId;
    nlohmann::ordered_json m_current;
    nlohmann::ordered_json m_scenario;
    int m_connects = 0;
    int m_tasks = 0;
    int m_published = 0;
    Fleet *m_fleet = nullptr;
    std::thread m_player;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_playing{false};
};

} // namespace possim
