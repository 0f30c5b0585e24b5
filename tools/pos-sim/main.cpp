// pos-sim: the POS plug-in's back end on loopback, for the demo and the tests.
//
//   pos-sim [--config FILE] [--host H] [--port N] [--password P] [--client-id ID]
//           [--username U] [--realm R] [--token-ttl SECONDS] [--code CODE]...
//           [--delay-ms N] [--fail-next COUNT:STATUS[:PATH]] [--down-for SECONDS]
//
// The service account's password comes from --password, POS_SIM_PASSWORD or
// "password" in the settings file (in rising order of precedence: file, then
// environment, then flag). The design tool's images API accepts the token of
// "figmaToken" in the settings file or POS_SIM_FIGMA_TOKEN. Once listening it prints one line
// "pos-sim listening on http://HOST:PORT" on standard output; every request
// then gives one line on standard error. SIGTERM or SIGINT stops it.

#include "config_backend.h"
#include "loki.h"
#include "simulator.h"
#include "terminals.h"

#include <fstream>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

void usage()
{
    std::fputs("usage: pos-sim [--config FILE] [--host H] [--port N] [--password P] [--client-id ID]\n"
               "               [--username U] [--realm R] [--token-ttl SECONDS] [--code CODE]...\n"
               "               [--delay-ms N] [--fail-next COUNT:STATUS[:PATH]] [--down-for SECONDS]\n",
               stderr);
}

int toInt(const std::string &option, const std::string &text)
{
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size())
            return value;
    } catch (const std::exception &) {
    }
    throw std::runtime_error(option + ": not an integer: " + text);
}

} // namespace

int main(int argc, char **argv)
{
    possim::Settings settings;
    std::vector<std::string> codes;
    int delayMs = 0;
    int downSeconds = 0;
    std::string failSpec;
    std::string passwordFlag;
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        // The settings file first, so that flags override it wherever they stand.
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--config")
                settings.loadFile(args[i + 1]);
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string &a = args[i];
            if (a == "--help" || a == "-h") {
                usage();
                return 0;
            }
            if (i + 1 >= args.size())
                throw std::runtime_error(a + ": unknown option or missing value");
            const std::string &v = args[++i];
            if (a == "--config")
                continue;
            else if (a == "--host")
                settings.host = v;
            else if (a == "--port")
                settings.port = toInt(a, v);
            else if (a == "--password")
                passwordFlag = v;
            else if (a == "--client-id")
                settings.clientId = v;
            else if (a == "--username")
                settings.userName = v;
            else if (a == "--realm")
                settings.realm = v;
            else if (a == "--token-ttl")
                settings.tokenTtlSeconds = toInt(a, v);
            else if (a == "--code")
                codes.push_back(v);
            else if (a == "--delay-ms")
                delayMs = toInt(a, v);
            else if (a == "--fail-next")
                failSpec = v;
            else if (a == "--down-for")
                downSeconds = toInt(a, v);
            else
                throw std::runtime_error(a + ": unknown option");
        }
        if (const char *env = std::getenv("POS_SIM_PASSWORD"); env && *env)
            settings.password = env;
        if (const char *env = std::getenv("POS_SIM_FIGMA_TOKEN"); env && *env)
            settings.figmaToken = env;
        if (!passwordFlag.empty())
            settings.password = passwordFlag;
        if (settings.password.empty())
            throw std::runtime_error("no service-account password: give --password, POS_SIM_PASSWORD or \"password\" in --config");
        for (const auto &code : codes)
            settings.addCode(code, possim::samplePayloadData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pos-sim: %s\n", e.what());
        usage();
        return 2;
    }

    // Signals are taken by one thread with sigwait, where stopping the
    // server is safe; every other thread inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    possim::Simulator simulator(settings);
    if (delayMs > 0)
        simulator.setDelay(delayMs, {});
    // A back end that is still starting when the displays boot.
    if (downSeconds > 0)
        simulator.goDown(downSeconds);
    if (!failSpec.empty()) {
        const auto first = failSpec.find(':');
        const auto second = first == std::string::npos ? std::string::npos : failSpec.find(':', first + 1);
        try {
            if (first == std::string::npos)
                throw std::runtime_error("--fail-next: expected COUNT:STATUS[:PATH]");
            simulator.failNext(toInt("--fail-next", failSpec.substr(0, first)),
                               toInt("--fail-next", failSpec.substr(first + 1, second == std::string::npos ? second : second - first - 1)),
                               second == std::string::npos ? std::string() : failSpec.substr(second + 1));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "pos-sim: %s\n", e.what());
            return 2;
        }
    }

    httplib::Server server;
    server.set_keep_alive_timeout(2);
    simulator.install(server);
    possim::LokiSink loki;
    loki.install(server);
    possim::ConfigBackEnd configBackEnd;
    configBackEnd.install(server);
    const int port = settings.port == 0 ? server.bind_to_any_port(settings.host) : (server.bind_to_port(settings.host, settings.port) ? settings.port : -1);
    if (port < 0) {
        std::fprintf(stderr, "pos-sim: cannot listen on %s:%d\n", settings.host.c_str(), settings.port);
        return 1;
    }

    // The terminals service and the broker side, from the "terminals" section
    // of the settings file: {"broker": {"host", "port", "user", "password",
    // "vhost", "caFile" (TLS, verified against it)}, "sessionTimeoutMinutes", "settingsPin", "subscribeStatus",
    // "scenario", "images"} (paths relative to the settings file).
    std::unique_ptr<possim::Terminals> terminals;
    std::unique_ptr<possim::Fleet> fleet;
    try {
        possim::TerminalsSettings ts;
        std::string configPath;
        std::vector<std::string> args(argv + 1, argv + argc);
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--config")
                configPath = args[i + 1];
        if (!configPath.empty()) {
            std::ifstream in(configPath);
            const auto doc = nlohmann::ordered_json::parse(in);
            const std::string dir = configPath.find('/') == std::string::npos ? "." : configPath.substr(0, configPath.rfind('/'));
            auto resolve = [&dir](const std::string &p) { return p.empty() || p[0] == '/' ? p : dir + "/" + p; };
            if (doc.contains("terminals")) {
                const auto &t = doc["terminals"];
                const auto b = t.value("broker", nlohmann::ordered_json::object());
                ts.broker.host = b.value("host", ts.broker.host);
                ts.broker.port = b.value("port", ts.broker.port);
                ts.broker.user = b.value("user", ts.broker.user);
                ts.broker.password = b.value("password", ts.broker.password);
                ts.broker.vhost = b.value("vhost", ts.broker.vhost);
                ts.broker.caFile = resolve(b.value("caFile", ts.broker.caFile));
                ts.sessionTimeoutMinutes = t.value("sessionTimeoutMinutes", ts.sessionTimeoutMinutes);
                ts.settingsPin = t.value("settingsPin", ts.settingsPin);
                ts.subscribeStatus = t.value("subscribeStatus", ts.subscribeStatus);
                ts.scenarioPath = resolve(t.value("scenario", std::string()));
                ts.imagesDir = resolve(t.value("images", std::string()));
            }
        }
        const std::string base = "http://" + settings.host + ":" + std::to_string(port);
        terminals = std::make_unique<possim::Terminals>(ts, base, [&simulator](const httplib::Request &req, httplib::Response &res) {
            return simulator.authorize(req, res);
        });
        terminals->install(server);
        fleet = std::make_unique<possim::Fleet>(ts.broker);
        fleet->install(server);
        terminals->setFleet(fleet.get());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pos-sim: terminals: %s\n", e.what());
        return 2;
    }

    std::thread stopper([&server, signals]() {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    std::cout << "pos-sim listening on http://" << settings.host << ':' << port << std::endl;
    server.listen_after_bind();
    // Stopped by something other than a signal: release the waiting thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::fprintf(stderr, "pos-sim: stopped\n");
    return 0;
}
