/*
 * Answers as a token service and a pairing-payload service over HTTP, with control routes that
 * inject delays, failures and outages. A request first passes beforeRouting(), which may hold it
 * back or answer it itself; otherwise onToken() issues a bearer token or onPayload() checks one
 * and looks up the code. Handlers share the tokens, codes, counters and fault settings under
 * m_mutex, and the helpers that expect the lock must not take it again. Requests to the two
 * services are recorded for stats() while the lock is still held, after the status is set.
 */
#include "simulator.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace possim {

namespace {

constexpr const char *kPayloadPrefix = "/api/v1/payload/";
// Upper bound on the recorded requests; record() drops the oldest beyond it, so a long run does
// not grow without limit.
constexpr std::size_t kMaxRecorded = 500;

// Returns two lower-case digits per byte, so 32 bytes give a text of 64 characters.
std::string randomHex(std::size_t bytes)
{
    static thread_local std::random_device device;
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
        // One byte is taken from each draw and split into its halves: 0xAF gives 'a' (10) and then
        // 'f' (15).
        const unsigned value = device() & 0xFFu;
        out += digits[value >> 4];
        out += digits[value & 0xFu];
    }
    return out;
}

// Returns -1 for a character that is no hex digit, which percentDecode() uses to leave a malformed
// escape alone.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Equal-length comparison that does not stop at the first difference.
bool sameSecret(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of all positions; one unequal byte anywhere leaves it non-zero.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Form fields in the order they were sent.
std::vector<std::pair<std::string, std::string>> formFields(const std::string &body)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // "<=" together with end + 1 ends the loop: the last field sets end to body.size(), so start
    // moves past it. An empty body takes one pass and yields nothing.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string field = body.substr(start, end - start);
        if (!field.empty()) {
            // A field without "=" becomes a name with an empty value, and only the first "="
            // separates, so "a=b=c" gives "a" and "b=c".
            const std::size_t eq = field.find('=');
            std::string name = field.substr(0, eq);
            std::string value = eq == std::string::npos ? std::string() : field.substr(eq + 1);
            for (auto *part : {&name, &value}) {
                // "+" has to become a space before the escapes are decoded, or an escaped plus
                // would be lost too: "a+b%2Bc" must give "a b+c".
                for (char &c : *part)
                    if (c == '+')
                        c = ' ';
                *part = percentDecode(*part);
            }
            out.emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return out;
}

// The first field of that name wins. A missing field and an empty one both give an empty text.
std::string formValue(const std::vector<std::pair<std::string, std::string>> &fields, const std::string &name)
{
    for (const auto &f : fields)
        if (f.first == name)
            return f.second;
    return {};
}

} // namespace

// Decodes in one pass and does not look at its own output again: "%41" gives "A" (4 * 16 + 1 =
// 65), but "%2541" gives "%41". Malformed or cut-off escapes such as "%zz" or a final "%4" are
// copied as they stand.
std::string percentDecode(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                // Skips the two digits; the loop's own ++i steps over the "%".
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Expects the undecoded target, because the search for "/" must run before decoding. After the
// prefix, "12%2F3?x=1" is cut to "12%2F3" and returned as "12/3", while "12/3" is two segments and
// gives nullopt.
std::optional<std::string> singleSegmentAfter(const std::string &target, const std::string &prefix)
{
    if (target.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string rest = target.substr(prefix.size());
    // The query is cut off first, so that a "/" inside it does not count as a second segment.
    const std::size_t query = rest.find_first_of("?#");
    if (query != std::string::npos)
        rest.resize(query);
    if (rest.empty() || rest.find('/') != std::string::npos)
        return std::nullopt;
    return percentDecode(rest);
}

Json samplePayloadData()
{
    return Json{
        {"connection", {{"terminal_id", "sim-terminal-1"}, {"component_name", "pos-plugin"}}},
        {"terminal_info",
         {{"terminal", {{"id", "sim-terminal-1"}, {"name", "Касса 1"}}},
          {"terminal_group", {{"id", "sim-group-1"}, {"name", "Зал"}}},
          {"restaurant", {{"name", "Демо-ресторан"}, {"company_name", "ООО Демо"}, {"address", "ул. Примерная, 1"}}}}},
    };
}

void Settings::addCode(const std::string &code, const Json &payload)
{
    // The key "payload" marks a whole answer, which is stored unchanged, even without
    // "seconds_left". Anything else is wrapped. A code that already exists is replaced.
    if (payload.is_object() && payload.contains("payload"))
        codes[code] = payload;
    else
        codes[code] = Json{{"seconds_left", 300}, {"payload", payload}};
}

// Keys missing from the file keep their current values and unknown keys are ignored. The keys are
// applied one after the other, so those before a bad one have already taken effect when it throws.
void Settings::loadFile(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("settings file " + path + ": cannot be read");
    Json doc;
    try {
        doc = Json::parse(in);
    } catch (const Json::exception &e) {
        // Rethrown so that the message names the file, which the parser does not know.
        throw std::runtime_error("settings file " + path + ": not valid JSON: " + e.what());
    }
    if (!doc.is_object())
        throw std::runtime_error("settings file " + path + ": must hold a JSON object");
    // Checks contains() first, because doc[key] on a non-const object would insert a null for a
    // missing key.
    auto text = [&](const char *key, std::string &target) {
        if (!doc.contains(key))
            return;
        if (!doc[key].is_string())
            throw std::runtime_error("settings file " + path + ": \"" + key + "\" must be a text");
        target = doc[key].get<std::string>();
    };
    auto number = [&](const char *key, int &target) {
        if (!doc.contains(key))
            return;
        if (!doc[key].is_number_integer())
            throw std::runtime_error("settings file " + path + ": \"" + key + "\" must be an integer");
        target = doc[key].get<int>();
    };
    text("host", host);
    number("port", port);
    text("realm", realm);
    text("clientId", clientId);
    text("userName", userName);
    text("password", password);
    text("figmaToken", figmaToken);
    number("tokenTtlSeconds", tokenTtlSeconds);
    if (doc.contains("codes")) {
        if (!doc["codes"].is_object())
            throw std::runtime_error("settings file " + path + ": \"codes\" must be an object");
        for (auto it = doc["codes"].begin(); it != doc["codes"].end(); ++it)
            addCode(it.key(), it.value());
    }
}

// m_codes and m_figma are built from m_settings, not from the moved-from parameter; this relies on
// m_settings being declared before them. m_codes is a copy because codes can be added at run time
// while the settings are const.
Simulator::Simulator(Settings settings) : m_settings(std::move(settings)), m_codes(m_settings.codes), m_figma(m_settings.figmaToken) {}

std::string Simulator::tokenPath() const
{
    return "/realms/" + m_settings.realm + "/protocol/openid-connect/token";
}

void Simulator::answer(httplib::Response &res, int status, const Json &body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Needs the simulator to outlive the server, since the handlers capture this. The hook set first
// runs ahead of every route, including those of m_figma.
void Simulator::install(httplib::Server &server)
{
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) { return beforeRouting(req, res); });
    // One line per request; never a header or a body (they carry credentials).
    server.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        std::fprintf(stderr, "[pos-sim] %s %s %d\n", req.method.c_str(), req.target.c_str(), res.status);
        std::fflush(stderr);
    });

    server.Post(tokenPath(), [this](const httplib::Request &req, httplib::Response &res) { onToken(req, res); });
    server.Get(R"(/api/v1/payload/.*)", [this](const httplib::Request &req, httplib::Response &res) { onPayload(req, res); });
    m_figma.install(server);

    server.Post("/__sim/expire-tokens", [this](const httplib::Request &, httplib::Response &res) {
        answer(res, 200, Json{{"expired", expireTokens()}});
    });
    server.Post("/__sim/delay", [this](const httplib::Request &req, httplib::Response &res) {
        // With exceptions turned off, a malformed body becomes a discarded value that is not an
        // object, so it ends in the 400 below.
        const Json body = Json::parse(req.body, nullptr, false);
        // A missing "ms" falls back to null, which is not an integer, so one test covers both the
        // missing and the mistyped value.
        if (!body.is_object() || !body.value("ms", Json()).is_number_integer())
            return answer(res, 400, Json{{"detail", "expected {\"ms\": N, \"path\": fragment}"}});
        setDelay(body["ms"].get<int>(), body.value("path", std::string()));
        answer(res, 200, Json::object());
    });
    server.Post("/__sim/fail", [this](const httplib::Request &req, httplib::Response &res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.value("count", Json()).is_number_integer() || !body.value("status", Json()).is_number_integer())
            return answer(res, 400, Json{{"detail", "expected {\"count\": N, \"status\": S, \"path\": fragment}"}});
        failNext(body["count"].get<int>(), body["status"].get<int>(), body.value("path", std::string()));
        answer(res, 200, Json::object());
    });
    server.Post("/__sim/down", [this](const httplib::Request &req, httplib::Response &res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.value("seconds", Json()).is_number_integer())
            return answer(res, 400, Json{{"detail", "expected {\"seconds\": N}"}});
        goDown(body["seconds"].get<int>());
        answer(res, 200, Json::object());
    });
    server.Post("/__sim/codes", [this](const httplib::Request &req, httplib::Response &res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object())
            return answer(res, 400, Json{{"detail", "expected {code: payload, ...}"}});
        // Uses addCode() for the same wrapping as in the settings file. The result is merged under
        // the lock, and codes not named in the body stay valid.
        Settings scratch;
        for (auto it = body.begin(); it != body.end(); ++it)
            scratch.addCode(it.key(), it.value());
        std::lock_guard lock(m_mutex);
        for (auto it = scratch.codes.begin(); it != scratch.codes.end(); ++it)
            m_codes[it.key()] = it.value();
        answer(res, 200, Json::object());
    });
    server.Get("/__sim/stats", [this](const httplib::Request &, httplib::Response &res) { answer(res, 200, stats()); });
    // Every access and refresh token handed out, so a test can look for them where they must not be.
    server.Get("/__sim/issued-tokens", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(m_mutex);
        answer(res, 200, Json{{"tokens", m_issuedValues}});
    });
    server.Post("/__sim/reset", [this](const httplib::Request &, httplib::Response &res) {
        resetStats();
        answer(res, 200, Json::object());
    });
}

// Returns how many tokens were still valid. The entries stay in the map, so a later request shows
// up as "expired" and not as "unknown".
std::size_t Simulator::expireTokens()
{
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    std::size_t count = 0;
    for (auto &entry : m_tokens) {
        if (entry.second.expires > now) {
            // bearerOf() asks for an expiry strictly later than the current time, so setting it to
            // now is enough.
            entry.second.expires = now;
            ++count;
        }
    }
    return count;
}

// An ms of 0 or less turns the delay off, and an empty fragment matches every path. Each call
// replaces the setting before it.
void Simulator::setDelay(int ms, const std::string &pathFragment)
{
    std::lock_guard lock(m_mutex);
    m_delayMs = ms;
    m_delayPath = pathFragment;
}

// The count goes down with each matching request: 2 fails the next two and lets the third through.
// A count of 0 cancels what is left.
void Simulator::failNext(int count, int status, const std::string &pathFragment)
{
    std::lock_guard lock(m_mutex);
    m_failCount = count;
    m_failStatus = status;
    m_failPath = pathFragment;
}

// Counts from the moment of the call and replaces an earlier outage, so 0 seconds ends one at
// once.
void Simulator::goDown(int seconds)
{
    std::lock_guard lock(m_mutex);
    m_downUntil = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

Json Simulator::stats()
{
    std::lock_guard lock(m_mutex);
    Json requests = Json::array();
    for (const auto &r : m_requests)
        requests.push_back(r);
    return Json{
        {"tokenRequests", m_tokenRequests},
        {"tokensIssued", m_issued},
        {"lastGrantFields", m_lastGrantFields},
        {"lastGrantContentType", m_lastGrantContentType},
        {"requests", requests},
    };
}

// Clears the counters and the injected faults but leaves tokens, codes and the list of issued
// values alone, so a client that is logged in stays so. Token numbers go on counting as well.
void Simulator::resetStats()
{
    std::lock_guard lock(m_mutex);
    m_tokenRequests = 0;
    m_lastGrantFields.clear();
    m_lastGrantContentType.clear();
    m_requests.clear();
    m_delayMs = 0;
    m_delayPath.clear();
    m_failCount = 0;
    m_downUntil = {};
}

httplib::Server::HandlerResponse Simulator::beforeRouting(const httplib::Request &req, httplib::Response &res)
{
    // Control routes skip the faults, so the simulator can still be steered during an outage, and
    // they do not appear in the recorded requests.
    if (req.path.rfind("/__sim/", 0) == 0)
        return httplib::Server::HandlerResponse::Unhandled;
    int delay = 0;
    {
        // The delay is copied out and the lock released before sleeping; otherwise one delayed
        // request would hold up all the others.
        std::lock_guard lock(m_mutex);
        if (m_delayMs > 0 && req.path.find(m_delayPath) != std::string::npos)
            delay = m_delayMs;
    }
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // Taken again for the checks and for record(). The outage is tested after the delay, so one
    // that began during the sleep applies to this request too.
    std::lock_guard lock(m_mutex);
    if (std::chrono::steady_clock::now() < m_downUntil) {
        answer(res, 503, Json{{"detail", "Simulated outage"}});
        record(req, res);
        return httplib::Server::HandlerResponse::Handled;
    }
    // Comes after the outage check, so requests refused by an outage do not use up the count.
    if (m_failCount > 0 && req.path.find(m_failPath) != std::string::npos) {
        --m_failCount;
        answer(res, m_failStatus, Json{{"detail", "Simulated failure"}});
        // A handled request does not reach its handler, so it has to be recorded here.
        record(req, res);
        return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

void Simulator::onToken(const httplib::Request &req, httplib::Response &res)
{
    const auto fields = formFields(req.body);
    std::lock_guard lock(m_mutex);
    // Must be declared after the lock: destructors run in reverse order, so record() runs with
    // m_mutex still held and sees the status set by whichever return was taken.
    const RecordOnExit recorded{this, req, res};
    ++m_tokenRequests;
    m_lastGrantFields.clear();
    for (const auto &f : fields)
        m_lastGrantFields.push_back(f.first);
    // Field names and content type are kept for refused requests as well, since they are stored
    // before the checks. The field values are not kept.
    m_lastGrantContentType = req.get_header_value("Content-Type");

    if (formValue(fields, "grant_type") != "password")
        return answer(res, 400, Json{{"error", "unsupported_grant_type"}, {"error_description", "Unsupported grant_type"}});
    if (formValue(fields, "client_id") != m_settings.clientId)
        return answer(res, 401, Json{{"error", "invalid_client"}, {"error_description", "Invalid client credentials"}});
    // Both parts are evaluated before either is acted on, and the answer does not tell which one
    // was wrong.
    const bool userOk = formValue(fields, "username") == m_settings.userName;
    const bool passwordOk = sameSecret(formValue(fields, "password"), m_settings.password);
    if (!userOk || !passwordOk)
        return answer(res, 401, Json{{"error", "invalid_grant"}, {"error_description", "Invalid user credentials"}});

    const std::string access = randomHex(32);
    const std::string refresh = randomHex(32);
    // Numbers start at 1, which leaves 0 for "no known token" in the records. A lifetime of 0
    // gives a token that has expired by the time it is used.
    m_tokens[access] = Token{++m_issued, std::chrono::steady_clock::now() + std::chrono::seconds(m_settings.tokenTtlSeconds)};
    m_issuedValues.push_back(access);
    // The refresh token is only listed here, not added to m_tokens, so presenting it as a bearer
    // counts as unknown.
    m_issuedValues.push_back(refresh);
    answer(res, 200,
           Json{
               {"access_token", access},
               {"expires_in", m_settings.tokenTtlSeconds},
               {"refresh_expires_in", 1800},
               {"refresh_token", refresh},
               {"token_type", "Bearer"},
               {"not-before-policy", 0},
               {"session_state", randomHex(16)},
               {"scope", "profile email"},
           });
}

// Sets *number for valid and expired tokens only, so the caller must initialise it. The scheme is
// matched exactly, with its capital letter and one space; another spelling counts as no token.
Simulator::Bearer Simulator::bearerOf(const httplib::Request &req, int *number) const
{
    const std::string header = req.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    if (header.rfind(scheme, 0) != 0)
        return Bearer::None;
    const auto it = m_tokens.find(header.substr(scheme.size()));
    if (it == m_tokens.end())
        return Bearer::Unknown;
    if (number)
        *number = it->second.number;
    return it->second.expires > std::chrono::steady_clock::now() ? Bearer::Valid : Bearer::Expired;
}

// Writes the whole 401 answer when it returns false, so the caller only has to return. Unknown and
// expired tokens get the same text; the difference shows only in the records.
bool Simulator::requireBearer(const httplib::Request &req, httplib::Response &res)
{
    switch (bearerOf(req)) {
    case Bearer::Valid:
        return true;
    case Bearer::None:
        answer(res, 401, Json{{"detail", "Not authenticated"}});
        break;
    case Bearer::Unknown:
    case Bearer::Expired:
        answer(res, 401, Json{{"detail", "Invalid or expired token"}});
        break;
    }
    res.set_header("WWW-Authenticate", "Bearer");
    return false;
}

void Simulator::onPayload(const httplib::Request &req, httplib::Response &res)
{
    std::lock_guard lock(m_mutex);
    const RecordOnExit recorded{this, req, res};
    // The token is checked before the code, so a caller without one cannot learn from the answer
    // whether a code exists.
    if (!requireBearer(req, res))
        return;
    // The raw target, not the decoded path: "%2F" in a code must stay part
    // of the one segment, and a real "/" must not reach another payload.
    const auto code = singleSegmentAfter(req.target, kPayloadPrefix);
    // The contains() test also protects the next access: operator[] would add a null entry for an
    // unknown code.
    if (!code || !m_codes.contains(*code))
        return answer(res, 404, Json{{"detail", "Payload not found"}});
    answer(res, 200, m_codes[*code]);
}

void Simulator::record(const httplib::Request &req, const httplib::Response &res)
{
    int number = 0;
    const Bearer bearer = bearerOf(req, &number);
    // Indexed by the value of Bearer, so the order must match the enum: None, Valid, Unknown,
    // Expired.
    static const char *names[] = {"none", "valid", "unknown", "expired"};
    m_requests.push_back(Json{
        {"method", req.method},
        {"target", req.target},
        {"status", res.status},
        {"bearer", names[static_cast<int>(bearer)]},
        {"token", number},
    });
    while (m_requests.size() > kMaxRecorded)
        m_requests.pop_front();
}

// Takes m_mutex itself, unlike requireBearer(), so it must not be called with the lock held. It
// adds no entry to the recorded requests.
bool Simulator::authorize(const httplib::Request &req, httplib::Response &res)
{
    std::lock_guard lock(m_mutex);
    return requireBearer(req, res);
}

} // namespace possim
