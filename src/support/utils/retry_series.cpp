#include "retry_series.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace gs {

Millis RetrySeries::next(double unit)
{
    // Doubling stops at the ceiling long before the count could overflow.
    const int doublings = std::min(m_tries, 30);
    const double mean = std::min(double(m_plan.first.count()) * std::ldexp(1.0, doublings), double(m_plan.ceiling.count()));
    const double share = 1.0 + m_plan.spread * (2.0 * std::clamp(unit, 0.0, 1.0) - 1.0);
    ++m_tries;
    return Millis(std::llround(mean * share));
}

Millis RetrySeries::next()
{
    return next(QRandomGenerator::global()->generateDouble());
}

} // namespace gs
