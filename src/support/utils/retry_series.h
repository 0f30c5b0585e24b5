#pragma once

#include "utils/clock.h"

namespace gs {

// The pause before each further try of something that keeps failing: the
// first pause, doubling with every failure up to a ceiling, each spread by a
// random share either way, so that the displays of a restaurant that lost
// the network together do not all try again in the same second. The ceiling
// is the mean of the longest pause; a single pause may be up to the spread
// above it.
class RetrySeries {
public:
    struct Plan {
        Millis first{5000};
        Millis ceiling{std::chrono::minutes(5)};
        // The share of a pause by which it may be shorter or longer.
        double spread = 0.2;
    };

    RetrySeries() = default;
    explicit RetrySeries(Plan plan) : m_plan(plan) {}

    // The pause before the next try, counting it. `unit` in [0, 1) picks the
    // place within the spread (0: the shortest, 0.5: the mean).
    Millis next(double unit);
    // The same with a random place.
    Millis next();
    // After a success the next failure starts from the first pause again.
    void reset() { m_tries = 0; }
    // The tries handed out since the last success.
    int tries() const { return m_tries; }

private:
    Plan m_plan;
    int m_tries = 0;
};

} // namespace gs
