#include "service_device.h"

#include "logger/logger.h"
#include "tools/tools_storage.h"

namespace gs {

void ServiceDevice::init()
{
    const auto stored = m_storage ? m_storage->getStringNullable(QString::fromLatin1(kKeyDeviceName)) : std::nullopt;
    if (stored && !stored->isEmpty())
        m_name = stored;
    logI(QStringLiteral("Вызван ") + stored.value_or(QStringLiteral("null")));
}

QCoro::Task<QString> ServiceDevice::getDeviceName()
{
    // The platform lookup yields nothing on this target, so there is no
    // lookup to share between callers.
    co_return m_name.value_or(QString());
}

} // namespace gs
