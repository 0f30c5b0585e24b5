#pragma once

// The POS side of many displays at once: every display that subscribed gets
// order contexts of its own, published like the POS plug-in publishes them,
// one round on request or steadily at a rate. What the back end saw (connects
// and subscribe tasks per second) is kept for the fleet's figures.

#include "publisher.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace possim {

class Fleet {
public:
    explicit Fleet(Publisher::Broker broker) : m_broker(std::move(broker)) {}
    ~Fleet();
    Fleet(const Fleet &) = delete;
    Fleet &operator=(const Fleet &) = delete;

    void install(httplib::Server &server);

    // A display connected (counted per second).
    void connected();
    // A subscribe task from `displayId`, paired with the POS terminal
    // `posTerminalId`: the fleet publishes for it from now on. Answers the
    // display's latest context when the fleet has published one for it.
    std::optional<nlohmann::ordered_json> subscribed(const std::string &displayId, const std::string &posTerminalId,
                                                     const std::string &componentKey);

    // The context of the seq'th publish for a display paired with `posTerminalId`:
    // the order number is the sequence number, so a receiver can tell which it shows.
    static nlohmann::ordered_json context(const std::string &posTerminalId, long long seq);

private:
    struct Display {
        std::string id;
        std::string posTerminalId;
        std::string componentKey;
        nlohmann::ordered_json current;
    };

    // Sets the display's current context (what the cashier did, delivered or
    // not) and publishes it; false when the broker did not take it.
    bool publishNext(Publisher &publisher, std::size_t index);
    std::vector<std::size_t> indexesOf(unsigned thread, unsigned threads);
    void start(double rate, unsigned threads);
    void stop();
    nlohmann::ordered_json stats();

    Publisher::Broker m_broker;
    std::mutex m_mutex;
    std::vector<Display> m_displays;
    std::map<std::string, std::size_t> m_byId;
    std::atomic<long long> m_seq{0};
    std::atomic<long long> m_published{0};
    std::atomic<long long> m_failed{0};
    // Unix second -> count.
    std::map<long long, int> m_connectsPerSecond;
    std::map<long long, int> m_subscribesPerSecond;
    std::map<long long, int> m_failuresPerSecond;
    std::vector<std::thread> m_publishers;
    std::atomic<bool> m_running{false};
    std::mutex m_roundMutex;
    // Starting and stopping the steady publishers, one request at a time.
    std::mutex m_controlMutex;
};

} // namespace possim
