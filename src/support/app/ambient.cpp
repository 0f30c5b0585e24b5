// The ambient services: the logger, the clock and the timer factory. Every
// class logs and reads the time, so these three are looked up where they are
// used instead of being handed to each; tests replace them (a virtual clock
// runs minutes of timers at once) by registering their own.
#include "../logger/logger.h"
#include "../registry.h"
#include "../utils/clock.h"
#include "../utils/utils_timer.h"

namespace gs {

Logger &logger()
{
    return registry().get<Logger>();
}

Clock &clock()
{
    auto &r = registry();
    if (!r.isRegistered<Clock>())
        r.registerSingleton<Clock>(std::make_shared<RealClock>());
    return r.get<Clock>();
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
