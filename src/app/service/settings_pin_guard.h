#pragma once

#include "utils/clock.h"

#include <QString>
#include <chrono>
#include <optional>

namespace gs {

// Checks the settings PIN and keeps anyone from trying all 10,000 codes of
// a display that stands in front of guests: after five wrong PINs in a row
// further attempts are refused for 30 s, doubling with each further wrong
// PIN up to 15 min. A right PIN ends it; so does a restart (nothing is
// stored). Time is the registry's clock.
class SettingsPinGuard {
public:
    static constexpr int kFreeAttempts = 5;
    static constexpr std::chrono::seconds kFirstLock{30};
    static constexpr std::chrono::minutes kLongestLock{15};

    enum class Outcome { Accepted, Wrong, Refused };
    struct Answer {
        Outcome outcome = Outcome::Wrong;
        // How long attempts are refused from now (after a wrong PIN that
        // started a lock, or for a refused attempt).
        std::optional<Millis> wait;
    };

    // `entered` is compared with `pin` only when no lock is running; a PIN
    // that is not exactly four characters long is never accepted.
    Answer check(const QString &entered, const QString &pin);
    // The time left of a running lock.
    std::optional<Millis> remainingLock() const;
    int wrongInARow() const { return m_wrong; }

    // The lock after `wrong` wrong PINs in a row (none below five).
    static std::optional<Millis> lockAfter(int wrong);

private:
    int m_wrong = 0;
    std::optional<SystemTime> m_lockedUntil;
};

} // namespace gs
