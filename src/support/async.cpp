#include "async.h"

#include "app_error.h"

#include <cstdio>

namespace gs {

namespace {
UnhandledErrorHook &hook()
{
    static UnhandledErrorHook h;
    return h;
}
} // namespace

void setUnhandledErrorHook(UnhandledErrorHook h)
{
    hook() = std::move(h);
}

void reportUnhandled(std::exception_ptr error)
{
    const QString trace = errorStackTrace(error);
    if (hook()) {
        try {
            hook()(error, trace);
            return;
        } catch (...) {
        }
    }
    std::fprintf(stderr, "Unhandled error: %s\n%s\n", errorText(error).toLocal8Bit().constData(),
                 trace.toLocal8Bit().constData());
}

} // namespace gs
