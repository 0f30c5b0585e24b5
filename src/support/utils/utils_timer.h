#pragma once

#include "clock.h"

#include <functional>
#include <memory>
#include <optional>

namespace gs {

// A restartable periodic timer on the ambient clock, started at once by
// create() (through the factory where the support services are composed, so
// a test can hand out timers of its own).
class UtilsTimer {
public:
    using Callback = std::function<void(UtilsTimer &)>;

    UtilsTimer(Millis period, Callback callback);
    ~UtilsTimer();
    UtilsTimer(const UtilsTimer &) = delete;
    UtilsTimer &operator=(const UtilsTimer &) = delete;

    // Cancels a running period and starts a new one from now.
    void start();
    void cancel();
    bool isActive() const { return m_timer.has_value(); }
    Millis period() const { return m_period; }

    static std::shared_ptr<UtilsTimer> create(Millis period, Callback callback);

private:
    Millis m_period;
    Callback m_callback;
    std::optional<Clock::TimerId> m_timer;
};

// Registers the factory (with its two parameters) in the registry.
void registerUtilsTimerFactory();

} // namespace gs
