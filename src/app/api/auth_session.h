#pragma once

namespace gs {

// What the request pipeline needs from the authentication service: whether a
// token is stored, and forgetting the token and the pairing after a 401.
class AuthSession {
public:
    virtual ~AuthSession() = default;
    virtual bool isContainsToken() const = 0;
    virtual void clearApp() = 0;
};

} // namespace gs
