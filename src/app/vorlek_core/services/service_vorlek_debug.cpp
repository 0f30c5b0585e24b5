/*
 * Combines a stored switch with an in-memory override that holds the answer at off until
 * clearForceOff is called. Both mutators compare the effective answer before and after, so the
 * signal fires on a visible change only.
 */
#include "service_vorlek_debug.h"

#include "registry.h"
#include "tools/tools_storage.h"

namespace gs {

bool ServiceVorlekDebug::stored() const
{
    auto &reg = registry();
    // A store that is not registered or not yet initialised counts as off.
    if (!reg.isRegistered<ToolsStorage>() || !reg.get<ToolsStorage>().isInitialised())
        return false;
    // Asked on every frame that shows an overlay: no log line.
    return reg.get<ToolsStorage>().getBool(QString::fromLatin1(kKeyDebugEnabled), false);
}

bool ServiceVorlekDebug::isDebugEnabled() const
{
    return !m_forceOff && stored();
}

void ServiceVorlekDebug::setDebugEnabled(bool value)
{
    // While the override holds, both answers are false: the value is stored without a signal, and
    // clearForceOff announces it later if it is on. With no usable store the value is dropped.
    const bool before = isDebugEnabled();
    auto &reg = registry();
    if (reg.isRegistered<ToolsStorage>() && reg.get<ToolsStorage>().isInitialised())
        reg.get<ToolsStorage>().putBool(QString::fromLatin1(kKeyDebugEnabled), value);
    if (isDebugEnabled() != before)
        Q_EMIT debugEnabledChanged();
}

void ServiceVorlekDebug::clearForceOff()
{
    const bool before = isDebugEnabled();
    m_forceOff = false;
    if (isDebugEnabled() != before)
        Q_EMIT debugEnabledChanged();
}

} // namespace gs
