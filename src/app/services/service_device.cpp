#include "service_device.h"

#include "logger/logger.h"
#include "registry.h"
#include "tools/tools_storage.h"

namespace gs {

void ServiceDevice::init()
{
    const auto stored = registry().get<ToolsStorage>().getStringNullable(QString::fromLatin1(kKeyDeviceName));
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
