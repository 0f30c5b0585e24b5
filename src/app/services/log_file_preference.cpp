#include "log_file_preference.h"

#include "logger/logger_setup.h"
#include "registry.h"
#include "tools/tools_storage.h"

namespace gs {

QCoro::Task<void> followLogFilePreference()
{
    auto &reg = registry();
    if (!reg.isRegistered<ToolsStorage>() || !reg.get<ToolsStorage>().isInitialised())
        co_return;
    const bool toFile = reg.get<ToolsStorage>().getBool(QString::fromLatin1(kKeyCachedLogsInFile), false);
    co_await updateLogger(toFile);
}

} // namespace gs
