#pragma once

#include "log_event.h"

namespace gs {

// "<local date> <time.mmm[uuu]> [I] message[  ERROR: error]" - always one line.
class SupportPrinter {
public:
    static QString formatTime(std::chrono::system_clock::time_point time);
    // The same text for a date-time held to the microsecond, whose range
    // covers every calendar year (a system_clock time point ends in 2262).
    static QString formatTime(std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds> time);
    QStringList log(const LogEvent &event) const;
};

} // namespace gs
