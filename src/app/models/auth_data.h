#pragma once

#include "json_reader.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace gs {

// The token service's answer to the password grant. Only the access and
// refresh tokens are used; the expiry values are kept as received (a token
// is replaced when a request is refused with 401, not by the clock).
struct AuthData {
    using Json = nlohmann::ordered_json;

    QString access_token;
    std::int64_t expires_in = 0;
    std::int64_t refresh_expires_in = 0;
    QString refresh_token;
    QString token_type;
    std::int64_t not_before_policy = 0;
    QString session_state;
    QString scope;

    // All eight members are required.
    static AuthData fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    // The record as it may be logged: both tokens masked.
    Json toMaskedJson() const;

    bool operator==(const AuthData &) const = default;
};

} // namespace gs
