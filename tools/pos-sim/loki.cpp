/*
 * Plays a log server: it records each push and answers with a status and text that a control route
 * can change. The answer and the recorded pushes share one mutex, because httplib runs handlers on
 * several threads.
 */
#include "loki.h"

namespace possim {

void LokiSink::install(httplib::Server &server)
{
    using Json = nlohmann::ordered_json;
    server.Post("/loki/api/v1/push/mobile", [this](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(m_mutex);
        // Keeps the status this push was given, so a later change of the answer does not alter the
        // record.
        m_pushes.push_back(Json{{"body", req.body},
                                {"authorization", req.get_header_value("Authorization")},
                                {"tenant", req.get_header_value("X-Scope-OrgID")},
                                {"contentType", req.get_header_value("Content-Type")},
                                {"status", m_status}});
        res.status = m_status;
        if (!m_body.empty())
            res.set_content(m_body, "text/plain");
    });
    server.Post("/__sim/loki/answer", [this](const httplib::Request &req, httplib::Response &res) {
        const Json body = Json::parse(req.body, nullptr, false);
        // The object test comes first because value() throws on other types. A missing status
        // reads as null and is refused like any non-integer.
        if (!body.is_object() || !body.value("status", Json()).is_number_integer()) {
            res.status = 400;
            return res.set_content(R"({"detail":"expected {\"status\": S, \"body\": text}"})", "application/json");
        }
        std::lock_guard lock(m_mutex);
        m_status = body["status"].get<int>();
        m_body = body.value("body", std::string());
        res.set_content("{}", "application/json");
    });
    server.Get("/__sim/loki/pushes", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(m_mutex);
        res.set_content(Json{{"pushes", m_pushes}}.dump(), "application/json");
    });
    server.Post("/__sim/loki/reset", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(m_mutex);
        // An empty array rather than null, so the pushes route lists [] again.
        m_pushes = Json::array();
        m_status = 204;
        m_body.clear();
        res.set_content("{}", "application/json");
    });
}

} // namespace possim
