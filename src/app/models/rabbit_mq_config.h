/*
 * Reads the broker's login and address from JSON and writes them back under the same five keys.
 */
#pragma once

#include "json_reader.h"

#include <QString>

namespace gs {

// Broker credentials from the terminal connect answer. The password is a
// credential: it is never logged.
struct RabbitMQConfig {
    QString user;
    QString password;
    QString vhost;
    QString host;
    // Kept as text like the other members, so a user of it has to convert it and handle text that
    // is not a number.
    QString port;

    static RabbitMQConfig fromJson(JsonValue json, const JsonPath &path = {})
    {
        JsonObjectReader r(json, path);
        RabbitMQConfig c;
        // The presence of all five keys is checked before the first value is read.
        for (const char *key : {"user", "password", "vhost", "host", "port"})
            r.require(key);
        c.user = r.string("user");
        c.password = r.string("password");
        c.vhost = r.string("vhost");
        c.host = r.string("host");
        c.port = r.string("port");
        return c;
    }
    // The result contains the password in plain text, so the rule against logging covers it too.
    nlohmann::ordered_json toJson() const
    {
        return nlohmann::ordered_json{{"user", user.toStdString()}, {"password", password.toStdString()},
                                      {"vhost", vhost.toStdString()}, {"host", host.toStdString()}, {"port", port.toStdString()}};
    }
    bool operator==(const RabbitMQConfig &) const = default;
};

} // namespace gs
