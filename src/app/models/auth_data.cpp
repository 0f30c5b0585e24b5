/*
 * Reads and writes the token answer, failing on a missing member instead of filling in a default,
 * and offers a masked form built from the full JSON by maskJson.
 */
#include "auth_data.h"

#include "rest/mask.h"

namespace gs {

AuthData AuthData::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return AuthData{
        .access_token = r.requiredString("access_token"),
        .expires_in = r.requiredInteger("expires_in"),
        .refresh_expires_in = r.requiredInteger("refresh_expires_in"),
        .refresh_token = r.requiredString("refresh_token"),
        .token_type = r.requiredString("token_type"),
        .not_before_policy = r.requiredInteger("not-before-policy"),
        .session_state = r.requiredString("session_state"),
        .scope = r.requiredString("scope"),
    };
}

// Every inner pair starts with a string, which makes nlohmann build an object here and not an
// array.
AuthData::Json AuthData::toJson() const
{
    return Json{
        {"access_token", access_token.toStdString()},
        {"expires_in", expires_in},
        {"refresh_expires_in", refresh_expires_in},
        {"refresh_token", refresh_token.toStdString()},
        {"token_type", token_type.toStdString()},
        {"not-before-policy", not_before_policy},
        {"session_state", session_state.toStdString()},
        {"scope", scope.toStdString()},
    };
}

// Use this form for logs; toJson holds the tokens in clear.
AuthData::Json AuthData::toMaskedJson() const
{
    return maskJson(toJson());
}

} // namespace gs
