#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "../registry.h"

class QTimer;

namespace gs {

using Millis = std::chrono::milliseconds;
using SystemTime = std::chrono::system_clock::time_point;

// Source of time and timers for every service. The real clock uses Qt's
// timers and the system clock; tests install a VirtualClock and advance it.
class Clock {
public:
    using TimerId = std::uint64_t;

    virtual ~Clock();

    virtual SystemTime now() const = 0;
    // Calls `callback` after `interval`, then every `interval` when `repeat`.
    virtual TimerId schedule(Millis interval, bool repeat, std::function<void()> callback) = 0;
    virtual void cancel(TimerId id) = 0;

    // Resumes every coroutine waiting in `delay()` with a DisposedError
    // (delays asked for while it runs end at once), so no frame waits on a
    // timer that will never fire again.
    void dispose();
    bool isDisposed() const { return m_disposed; }
    std::size_t pendingDelays() const { return m_delays.size(); }

private:
    friend struct DelayAwaiter;
    struct PendingDelay {
        TimerId timer;
        std::coroutine_handle<> handle;
        bool *disposed;
    };
    std::map<std::uint64_t, PendingDelay> m_delays;
    std::uint64_t m_nextDelay = 1;
    bool m_disposed = false;
};

class RealClock final : public Clock {
public:
    RealClock();
    ~RealClock() override;
    SystemTime now() const override;
    TimerId schedule(Millis interval, bool repeat, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    std::map<TimerId, QTimer *> m_timers;
    TimerId m_next = 1;
};

// Deterministic time: nothing moves until `advance` is called; due timers
// fire in time order (ties in scheduling order), each at its own instant.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(SystemTime start = defaultStart());
    ~VirtualClock() override;
    SystemTime now() const override { return m_now; }
    TimerId schedule(Millis interval, bool repeat, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    void advance(Millis by);
    std::size_t pendingTimers() const { return m_timers.size(); }

    // 2024-05-01 12:30:00 UTC: a fixed, readable start for tests.
    static SystemTime defaultStart();

private:
    struct Pending {
        SystemTime due;
        Millis interval;
        bool repeat;
        std::shared_ptr<std::function<void()>> callback;
    };
    std::map<TimerId, Pending> m_timers;
    TimerId m_next = 1;
    SystemTime m_now;
};

// The registry's clock (a RealClock unless something else was registered).
Clock &clock();

// Suspends the calling coroutine for `duration` of the registry's clock;
// throws DisposedError when the clock is disposed of meanwhile.
struct DelayAwaiter {
    Millis duration;
    bool disposed = false;
    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const;
};

inline DelayAwaiter delay(Millis duration) { return DelayAwaiter{duration}; }

} // namespace gs
