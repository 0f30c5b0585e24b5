/*
 * Keeps log events in memory; the 1001st drops the oldest 101, leaving 900.
 */
#include "limited_console_output.h"

namespace gs {

void LimitedConsoleOutput::output(const OutputEvent &event)
{
    m_events.append(event);
    if (m_events.size() > kLimit) {
        const int keep = int(kLimit * (1.0 - kTrimFraction));
        m_events.remove(0, m_events.size() - keep);
    }
}

} // namespace gs
