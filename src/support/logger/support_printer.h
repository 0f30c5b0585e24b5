#pragma once

#include "log_event.h"

namespace gs {

// "<local date> <time.mmm[uuu]> [I] message[  ERROR: error]" - always one line.
class SupportPrinter {
public:
    static QString formatTime(std::chrono::system_clock::time_point time);
    QStringList log(const LogEvent &event) const;
};

} // namespace gs
