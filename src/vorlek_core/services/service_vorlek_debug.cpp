/*
 * Keeps the debug switches in the preferences storage and applies those that affect running parts.
 * Reads and writes go through small helpers that ask for the storage each time, so the class also
 * works before the preferences are loaded. Setters for slow requests and file logging store the
 * value first and then update the part concerned. The debug-enabled state combines the stored
 * switch with an in-memory override.
 */
#include "service_vorlek_debug.h"

#include "logger/logger_setup.h"
#include "rest/slow_requests.h"
#include "tools/tools_storage.h"
#include "vorlek_core/services/service_vorlek_design.h"

namespace gs {

// Gives null when no provider is set, when it returns null, or while the storage is not
// initialised. Callers then read defaults, and writes are dropped.
ToolsStorage *ServiceVorlekDebug::storage() const
{
    ToolsStorage *storage = m_storage ? m_storage() : nullptr;
    return storage && storage->isInitialised() ? storage : nullptr;
}

bool ServiceVorlekDebug::storedBool(const char *key) const
{
    // Asked on every frame that shows an overlay: no log line.
    ToolsStorage *s = storage();
    return s && s->getBool(QString::fromLatin1(key), false);
}

QString ServiceVorlekDebug::storedText(const char *key) const
{
    ToolsStorage *s = storage();
    return s ? s->getStringNullable(QString::fromLatin1(key)).value_or(QString()) : QString();
}

void ServiceVorlekDebug::store(const char *key, bool value)
{
    if (ToolsStorage *s = storage())
        s->putBool(QString::fromLatin1(key), value);
}

void ServiceVorlekDebug::store(const char *key, const QString &value)
{
    if (ToolsStorage *s = storage())
        s->putString(QString::fromLatin1(key), value);
}

// The override wins over the stored switch without erasing it, so clearing it brings the stored
// choice back.
bool ServiceVorlekDebug::isDebugEnabled() const
{
    return !m_forceOff && storedBool(kKeyDebugEnabled);
}

void ServiceVorlekDebug::setDebugEnabled(bool value)
{
    // Compares the effective state, not the stored one. With the override on, storing true changes
    // nothing visible and emits no signal; clearForceOff emits it later.
    const bool before = isDebugEnabled();
    store(kKeyDebugEnabled, value);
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

bool ServiceVorlekDebug::isUseDefaultConfig() const
{
    // Before the preferences are loaded the switch reads as off.
    ToolsStorage *s = storage();
    return s && s->getBool(QString::fromLatin1(kKeyUseDefaultConfig));
}

void ServiceVorlekDebug::setUseDefaultConfig(bool value)
{
    store(kKeyUseDefaultConfig, value);
}

bool ServiceVorlekDebug::isSavedLogsInFile() const
{
    return storedBool(kKeyCachedLogsInFile);
}

QCoro::Task<void> ServiceVorlekDebug::switchSavedLogsInFile()
{
    // The new value is handed to the logger directly, so logging switches even if the storage
    // could not take the write.
    const bool value = !isSavedLogsInFile();
    store(kKeyCachedLogsInFile, value);
    co_await updateLogger(value);
}

bool ServiceVorlekDebug::isSlowRequests() const
{
    return storedBool(kKeySlowRequests);
}

void ServiceVorlekDebug::setSlowRequests(bool value)
{
    store(kKeySlowRequests, value);
    updateSlowRequests();
}

QString ServiceVorlekDebug::getSlowRequestsUrl() const
{
    return storedText(kKeySlowRequestsUrl);
}

void ServiceVorlekDebug::setSlowRequestsUrl(const QString &text)
{
    store(kKeySlowRequestsUrl, text);
    updateSlowRequests();
}

QString ServiceVorlekDebug::getSlowRequestsMs() const
{
    return storedText(kKeySlowRequestsMs);
}

void ServiceVorlekDebug::setSlowRequestsMs(const QString &text)
{
    store(kKeySlowRequestsMs, text);
    updateSlowRequests();
}

void ServiceVorlekDebug::updateSlowRequests()
{
    // Reads all three settings back from storage, so changing one applies it together with the
    // other two. A text that was not stored is passed as an empty string.
    SlowRequests::apply(isSlowRequests(), getSlowRequestsUrl(), getSlowRequestsMs());
}

} // namespace gs
