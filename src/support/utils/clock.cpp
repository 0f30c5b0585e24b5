/*
 * Runs timers and coroutine delays on either real or manually advanced time. Awaiting delay()
 * schedules a one-shot timer and records the coroutine in m_delays; whichever comes first, the
 * timer or dispose(), takes the entry out and resumes the coroutine, and a wait ended by dispose()
 * throws. Callbacks run from Qt's event loop under RealClock and inside advance() under
 * VirtualClock.
 */
#include "clock.h"


#include <QTimer>
#include <algorithm>

namespace gs {

RealClock::RealClock() = default;

RealClock::~RealClock()
{
    // A clock dropped without disposal (a test replacing it) still ends its
    // waiters rather than leaving their frames behind.
    dispose();
    for (auto &[id, timer] : m_timers)
        delete timer;
}

SystemTime RealClock::now() const
{
    return std::chrono::system_clock::now();
}

Clock::TimerId RealClock::schedule(Millis interval, bool repeat, std::function<void()> callback)
{
    const TimerId id = m_next++;
    auto *timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    // QTimer takes an int, so a negative interval becomes 0 and one above INT32_MAX milliseconds,
    // about 24.8 days, is cut to that.
    timer->setInterval(int(std::clamp<long long>(interval.count(), 0, INT32_MAX)));
    timer->setSingleShot(!repeat);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeat, cb = std::move(callback)]() {
        // Keep the callback alive while it runs: it may cancel its own timer.
        auto keep = cb;
        if (!repeat)
            cancel(id);
        keep();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void RealClock::cancel(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->stop();
    // The timer may be emitting timeout right now, when deleting it at once would destroy the
    // running lambda.
    it->second->deleteLater();
    m_timers.erase(it);
}

VirtualClock::VirtualClock(SystemTime start) : m_now(start) {}

VirtualClock::~VirtualClock()
{
    // Called here because cancel() no longer reaches this class once ~Clock() runs.
    dispose();
}

SystemTime VirtualClock::defaultStart()
{
    return SystemTime(std::chrono::seconds(1714566600));
}

Clock::TimerId VirtualClock::schedule(Millis interval, bool repeat, std::function<void()> callback)
{
    const TimerId id = m_next++;
    m_timers.emplace(id, Pending{m_now + interval, interval, repeat,
                                 std::make_shared<std::function<void()>>(std::move(callback))});
    return id;
}

void VirtualClock::cancel(TimerId id)
{
    m_timers.erase(id);
}

void VirtualClock::advance(Millis by)
{
    const SystemTime end = m_now + by;
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        m_now = next->second.due;
        auto callback = next->second.callback;
        // Updated before the callback runs, so that it may cancel its own timer; the 1 ms minimum
        // keeps a zero interval from looping forever. A 40 ms repeat advanced by 100 ms fires at
        // 40 and 80, then waits for 120.
        if (next->second.repeat)
            next->second.due += std::max(next->second.interval, Millis(1));
        else
            m_timers.erase(next);
        (*callback)();
    }
    m_now = end;
}

Clock::~Clock() = default;

void Clock::dispose()
{
    m_disposed = true;
    // A resumed waiter may start new work; delays asked for meanwhile end at
    // once, so this loop ends.
    while (!m_delays.empty()) {
        // Taken out before resuming, since the waiter may change the map; the node keeps d valid
        // meanwhile.
        auto node = m_delays.extract(m_delays.begin());
        PendingDelay &d = node.mapped();
        cancel(d.timer);
        *d.disposed = true;
        d.handle.resume();
    }
    // A clock registered again after a reset keeps time as before.
    m_disposed = false;
}

bool DelayAwaiter::await_ready()
{
    if (clock().isDisposed()) {
        disposed = true;
        return true;
    }
    // A zero duration still suspends and goes through a timer.
    return duration.count() < 0;
}

void DelayAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    Clock &c = clock();
    const std::uint64_t token = c.m_nextDelay++;
    const Clock::TimerId timer = c.schedule(duration, false, [&c, token, handle]() {
        c.m_delays.erase(token);
        handle.resume();
    });
    // The pointer to disposed stays valid during the wait because the awaiter lives in the
    // suspended coroutine's frame.
    c.m_delays.emplace(token, Clock::PendingDelay{timer, handle, &disposed});
}

void DelayAwaiter::await_resume() const
{
    if (disposed)
        throw DisposedError(QStringLiteral("disposed while waiting"));
}

} // namespace gs
