#pragma once

#include "log_event.h"

#include <QList>

namespace gs {

// The in-memory history shown by the log viewer. Prints nothing itself.
class LimitedConsoleOutput : public LogOutput {
public:
    static constexpr int kLimit = 1000;
    static constexpr double kTrimFraction = 0.1;

    void output(const OutputEvent &event) override;
    QList<OutputEvent> getCash() const { return m_events; }
    int size() const { return int(m_events.size()); }

private:
    QList<OutputEvent> m_events;
};

} // namespace gs
