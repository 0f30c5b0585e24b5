#pragma once

// The brand's configuration back end as the display sees it: one document
// behind an Authorization value. Both are handed over by the test or the
// demo through the control endpoint, so no secret lives in the simulator.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <string>

namespace possim {

class ConfigBackEnd {
public:
    // GET  /api/v01/config-app/app/: the document when the Authorization
    //      header matches (403 otherwise; 503 while none is set).
    // POST /__sim/config-backend {"secret": S, "document": {...}}: what it serves.
    // GET  /__sim/config-backend: {"requests": N} answered so far.
    void install(httplib::Server &server);

private:
    std::mutex m_mutex;
    std::string m_secret;
    nlohmann::ordered_json m_document;
    int m_requests = 0;
};

} // namespace possim
