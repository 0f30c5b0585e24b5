/*
 * Removes subscribers from the bus by address; a subscriber's own unsubscribe() ends in the same
 * erase.
 */
#include "tools_event_bus.h"

#include <algorithm>

namespace gs {

void EventBusSubscriberBase::unsubscribe()
{
    if (m_bus)
        m_bus->unsubscribe(this);
}

void ToolsEventBus::unsubscribe(const EventBusSubscriberBase *subscriber)
{
    std::erase_if(m_subscribers, [subscriber](const auto &s) { return s.get() == subscriber; });
}

} // namespace gs
