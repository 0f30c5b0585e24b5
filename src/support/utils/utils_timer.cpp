#include "utils_timer.h"


namespace gs {

UtilsTimer::UtilsTimer(Millis period, Callback callback) : m_period(period), m_callback(std::move(callback)) {}

UtilsTimer::~UtilsTimer()
{
    cancel();
}

void UtilsTimer::start()
{
    cancel();
    // The destructor cancels the schedule, so `this` is alive whenever it fires.
    m_timer = clock().schedule(m_period, true, [this]() { m_callback(*this); });
}

void UtilsTimer::cancel()
{
    if (m_timer) {
        clock().cancel(*m_timer);
        m_timer.reset();
    }
}

} // namespace gs
