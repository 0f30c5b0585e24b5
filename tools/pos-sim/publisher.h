#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace possim {

// The POS plug-in's side of the broker: publishes envelopes to a display's
// exchange (the display id, "-", the component key; same routing key).
class Publisher {
public:
    struct Broker {
        std::string host = "127.0.0.1";
        int port = 5672;
        std::string vhost = "/";
        std::string user = "guest";
        std::string password;
        // TLS with the chain and the broker's name verified against these
        // authorities (PEM); empty: a clear link.
        std::string caFile;
    };

    explicit Publisher(Broker broker) : m_broker(std::move(broker)) {}
    ~Publisher();

    // Throws std::runtime_error when the broker cannot be reached or the
    // display has not declared its exchange yet.
    void publish(const std::string &displayId, const std::string &componentKey, const nlohmann::ordered_json &envelope);
    // A body as it stands, JSON or not: what a faulty or hostile publisher
    // might send.
    void publishRaw(const std::string &displayId, const std::string &componentKey, const std::string &body);

    static nlohmann::ordered_json contextEnvelope(const std::string &displayId, const std::string &componentKey,
                                                  const nlohmann::ordered_json &context, const std::string &createdAt);
    static nlohmann::ordered_json configEnvelope(const std::string &displayId, const std::string &componentKey,
                                                 const nlohmann::ordered_json &config);
    // Current UTC time as ISO 8601 with microseconds and "Z".
    static std::string nowIso(long long offsetMs = 0);

private:
    void connect();
    void disconnect();

    Broker m_broker;
    void *m_conn = nullptr;
};

} // namespace possim
