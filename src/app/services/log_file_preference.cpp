/*
 * Hands one stored flag to updateLogger and completes when that task does; a null or uninitialised
 * store ends it early.
 */
#include "log_file_preference.h"

#include "logger/logger_setup.h"
#include "tools/tools_storage.h"

namespace gs {

QCoro::Task<void> followLogFilePreference(ToolsStorage *storage)
{
    if (!storage || !storage->isInitialised())
        co_return;
    const bool toFile = storage->getBool(QString::fromLatin1(kKeyCachedLogsInFile), false);
    auto update = updateLogger(toFile);
    co_await std::move(update);
}

} // namespace gs
