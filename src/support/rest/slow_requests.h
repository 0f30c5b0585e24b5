#pragma once

#include <QString>

namespace gs {

// Process-wide debug setting that holds back chosen responses. Both values
// start off; the debug settings screen sets them.
struct SlowRequests {
    static QString urlFragment;
    static int delayMs;

    // Takes the stored values only when the flag is on, the fragment is not
    // empty and the delay is an integer greater than 0; otherwise both go off.
    static void apply(bool enabled, const QString &fragment, const QString &delayText);
    static bool appliesTo(const QString &uri);
};

} // namespace gs
