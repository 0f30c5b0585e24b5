#pragma once

#include "log_event.h"

#include <QList>

namespace gs {

// The in-memory history shown by the log viewer. Prints nothing itself.
// Bounded by count and by text: a broker message is logged whole, and a
// thousand of a long order's kept the display's footprint rising for the
// first half hour of a busy day.
class LimitedConsoleOutput : public LogOutput {
public:
    static constexpr int kLimit = 1000;
    static constexpr double kTrimFraction = 0.1;
    // Characters of the kept messages and their printed lines together.
    static constexpr qsizetype kTextLimit = 512 * 1024;

    void output(const OutputEvent &event) override;
    QList<OutputEvent> getCash() const { return m_events; }
    int size() const { return int(m_events.size()); }

private:
    QList<OutputEvent> m_events;
    qsizetype m_text = 0;
};

} // namespace gs
