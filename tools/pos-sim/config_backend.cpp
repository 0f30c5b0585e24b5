/*
 * Serves one JSON document over HTTP to callers whose Authorization header equals a stored secret.
 * A control request replaces secret and document together, and one mutex guards them and the
 * request count, because httplib runs handlers on several threads. The handlers capture this, so
 * the object must outlive the server's use of them.
 */
#include "config_backend.h"

namespace possim {

void ConfigBackEnd::install(httplib::Server &server)
{
    using Json = nlohmann::ordered_json;
    server.Get("/api/v01/config-app/app/", [this](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(m_mutex);
        // Counted before the checks, so requests answered with 503 or 403 are included.
        ++m_requests;
        if (m_document.is_null()) {
            res.status = 503;
            return res.set_content(R"({"detail":"no configuration set"})", "application/json");
        }
        if (req.get_header_value("Authorization") != m_secret) {
            res.status = 403;
            return res.set_content(R"({"detail":"Authentication credentials were not provided."})", "application/json");
        }
        res.set_content(m_document.dump(), "application/json");
    });
    server.Post("/__sim/config-backend", [this](const httplib::Request &req, httplib::Response &res) {
        // With exceptions switched off, malformed text yields a discarded value, which fails
        // is_object() and ends in the 400 below.
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.value("secret", Json()).is_string() || !body.contains("document")) {
            res.status = 400;
            return res.set_content(R"({"detail":"expected {\"secret\": S, \"document\": {...}}"})", "application/json");
        }
        std::lock_guard lock(m_mutex);
        m_secret = body["secret"].get<std::string>();
        m_document = body["document"];
        res.set_content("{}", "application/json");
    });
    server.Get("/__sim/config-backend", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(m_mutex);
        res.set_content(Json{{"requests", m_requests}}.dump(), "application/json");
    });
}

} // namespace possim
