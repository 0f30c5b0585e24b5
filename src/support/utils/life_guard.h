#pragma once

#include <memory>
#include "utils/life_guard.h"

namespace gs {

// What a callback asks before it touches the object that started it: a
// coroutine resumed after a network reply, a timer that fires, a queued
// call. The object holds a LifeGuard; the callback holds a LifeToken, which
// reads false once the guard has ended (the object's destructor ends it
// first thing, before its members go).
class LifeToken {
public:
    explicit operator bool() const { return m_alive && *m_alive; }

private:
    friend class LifeGuard;
    explicit LifeToken(std::shared_ptr<const bool> alive) : m_alive(std::move(alive)) {}
    std::shared_ptr<const bool> m_alive;
};

class LifeGuard {
public:
    LifeGuard() = default;
    LifeGuard(const LifeGuard &) = delete;
    LifeGuard &operator=(const LifeGuard &) = delete;
    ~LifeGuard() { end(); }

    LifeToken token() const { return LifeToken(m_alive); }
    void end() { *m_alive = false; }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace gs
