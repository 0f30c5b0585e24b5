#pragma once

// The POS plug-in's back end as the display sees it on the wire: the token
// service (password grant) and the pairing-payload service, plus control
// endpoints under "/__sim/" through which the demo and the tests steer it.

#include "figma.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace possim {

using Json = nlohmann::ordered_json;

struct Settings {
    std::string host = "127.0.0.1";
    // 0: any free port (printed at start).
    int port = 0;
    std::string realm = "master";
    std::string clientId = "services-cli";
    std::string userName = "virur-iziriv-idu";
    // The service account's password; there is no built-in value.
    std::string password;
    int tokenTtlSeconds = 300;
    // The access token the design tool's images API accepts ("figmaToken" in
    // the settings file or POS_SIM_FIGMA_TOKEN); none: every call is refused.
    std::string figmaToken;
    // Accepted pairing codes: code -> the payload service's answer.
    Json codes = Json::object();

    // Reads the keys of a settings file over the current values. Throws
    // std::runtime_error naming the file and the key on a bad value.
    void loadFile(const std::string &path);
    // Adds one code; `payload` is either a whole answer ("seconds_left" and
    // "payload") or the pairing data alone, which gets 300 seconds.
    void addCode(const std::string &code, const Json &payload);
};

// A sample pairing payload for codes given without one.
Json samplePayloadData();

// The segment after `prefix` in a raw request target, percent-decoded; empty
// when the target does not continue with exactly one path segment.
std::optional<std::string> singleSegmentAfter(const std::string &target, const std::string &prefix);
std::string percentDecode(const std::string &text);

class Simulator {
public:
    explicit Simulator(Settings settings);

    // Routes, the fault and delay hook and the one-line request log.
    void install(httplib::Server &server);

    // Steering (also reachable through the control endpoints).
    std::size_t expireTokens();
    void setDelay(int ms, const std::string &pathFragment);
    void failNext(int count, int status, const std::string &pathFragment);
    // Every request but the control routes is answered 503 for `seconds` from now.
    void goDown(int seconds);
    Json stats();
    void resetStats();
    // The bearer check of the token-protected services, for routes installed
    // by other parts of the simulator (answers 401 itself when it fails).
    bool authorize(const httplib::Request &req, httplib::Response &res);

private:
    struct Token {
        int number;
        std::chrono::steady_clock::time_point expires;
    };
    enum class Bearer { None, Valid, Unknown, Expired };

    void onToken(const httplib::Request &req, httplib::Response &res);
    void onPayload(const httplib::Request &req, httplib::Response &res);
    httplib::Server::HandlerResponse beforeRouting(const httplib::Request &req, httplib::Response &res);
    // Entries for the stats, made before the answer is written so that a
    // client that has its answer always finds its request there. Expects
    // m_mutex to be held.
    void record(const httplib::Request &req, const httplib::Response &res);
    struct RecordOnExit {
        Simulator *self;
        const httplib::Request &req;
        const httplib::Response &res;
        ~RecordOnExit() { self->record(req, res); }
    };

    // Both expect m_mutex to be held.
    Bearer bearerOf(const httplib::Request &req, int *number = nullptr) const;
    bool requireBearer(const httplib::Request &req, httplib::Response &res);

    std::string tokenPath() const;
    static void answer(httplib::Response &res, int status, const Json &body);

    const Settings m_settings;
    std::mutex m_mutex;
    std::map<std::string, Token> m_tokens;
    std::vector<std::string> m_issuedValues;
    int m_issued = 0;
    int m_tokenRequests = 0;
    std::vector<std::string> m_lastGrantFields;
    std::string m_lastGrantContentType;
    int m_delayMs = 0;
    std::string m_delayPath;
    int m_failCount = 0;
    int m_failStatus = 500;
    std::string m_failPath;
    std::chrono::steady_clock::time_point m_downUntil{};
    Json m_codes;
    std::deque<Json> m_requests;
    FigmaImages m_figma;
};

} // namespace possim
