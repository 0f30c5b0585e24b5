#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <deque>
#include <memory>

namespace gs {

// Lets coroutines take turns: one holds the turn while the others wait, and
// they get it in the order they asked. `co_await queue.take()` yields a Turn
// that passes the turn on when it goes out of scope, also on an exception.
class TurnQueue {
    struct State {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

public:
    class Turn {
    public:
        explicit Turn(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        Turn(Turn &&other) noexcept : m_state(std::move(other.m_state)) {}
        Turn &operator=(Turn &&) = delete;
        ~Turn()
        {
            if (m_state)
                passOn(m_state);
        }

    private:
        std::shared_ptr<State> m_state;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const
        {
            if (state->busy)
                return false;
            state->busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
        Turn await_resume() { return Turn(state); }
    };

    Awaiter take() { return Awaiter{m_state}; }
    std::size_t waitingCount() const { return m_state->waiting.size(); }
    bool isBusy() const { return m_state->busy; }

private:
    static void passOn(const std::shared_ptr<State> &state)
    {
        if (state->waiting.empty()) {
            state->busy = false;
            return;
        }
        // The turn goes straight to the next in line (busy stays set), which
        // resumes from the event loop rather than inside the leaving frame.
        const auto next = state->waiting.front();
        state->waiting.pop_front();
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [next]() { next.resume(); }, Qt::QueuedConnection);
        else
            next.resume();
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace gs
