#pragma once

// A log server's push endpoint as the display sees it: it keeps every push
// (body and the headers that matter) and answers as it is told, so a test can
// play a healthy server, a broken one or one that refuses old entries.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <string>

namespace possim {

class LokiSink {
public:
    // POST /loki/api/v1/push/mobile: recorded, answered with the set answer (204 at first).
    // POST /__sim/loki/answer {"status": S, "body": text}: the answer from now on.
    // GET  /__sim/loki/pushes: {"pushes": [{"body", "authorization", "tenant", "contentType", "status"}]}.
    // POST /__sim/loki/reset: forgets the pushes, answers 204 again.
    void install(httplib::Server &server);

private:
    std::mutex m_mutex;
    int m_status = 204;
    std::string m_body;
    nlohmann::ordered_json m_pushes = nlohmann::ordered_json::array();
};

} // namespace possim
