#include "utils_timer.h"

#include "../registry.h"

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

std::shared_ptr<UtilsTimer> UtilsTimer::create(Millis period, Callback callback)
{
    return registry().create<UtilsTimer, Millis, Callback>(period, std::move(callback));
}

void registerUtilsTimerFactory()
{
    registry().registerFactoryParam<UtilsTimer, Millis, UtilsTimer::Callback>(
        [](Millis period, UtilsTimer::Callback callback) {
            auto timer = std::make_shared<UtilsTimer>(period, std::move(callback));
            timer->start();
            return timer;
        });
}

} // namespace gs
