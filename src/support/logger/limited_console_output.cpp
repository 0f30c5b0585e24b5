/*
 * Holds the newest log events, oldest first, and keeps a running character total beside them, so
 * both bounds are checked without recounting the list.
 */
#include "limited_console_output.h"

namespace gs {

namespace {

qsizetype textOf(const OutputEvent &event)
{
    qsizetype n = textSize(event.origin);
    for (const QString &line : event.lines)
        n += line.size();
    return n;
}

} // namespace

void LimitedConsoleOutput::output(const OutputEvent &event)
{
    m_events.append(event);
    m_text += textOf(event);
    if (m_events.size() <= kLimit && m_text <= kTextLimit)
        return;
    // Trimmed by a tenth at a time, the newest always kept.
    const int keepCount = m_events.size() > kLimit ? int(kLimit * (1.0 - kTrimFraction)) : int(m_events.size());
    const auto keepText = qsizetype(double(kTextLimit) * (1.0 - kTrimFraction));
    qsizetype drop = 0;
    // At 1001 events 101 go and 900 stay. Stopping one short spares the newest event even when it
    // alone exceeds the text limit.
    while (drop + 1 < m_events.size() && (m_events.size() - drop > keepCount || m_text > keepText)) {
        m_text -= textOf(m_events[drop]);
        ++drop;
    }
    m_events.remove(0, drop);
}

} // namespace gs
