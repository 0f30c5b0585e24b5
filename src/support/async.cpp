/*
 * Keeps the process-wide error hook and the count of detached tasks. Errors go to the hook if one
 * is set, otherwise to stderr.
 */
#include "async.h"

#include "app_error.h"

#include <atomic>
#include <cstdio>

namespace gs {

namespace {
UnhandledErrorHook &hook()
{
    // Built on first use, so it can be set during static initialisation.
    static UnhandledErrorHook h;
    return h;
}
std::atomic<int> g_detached{0};
} // namespace

int detachedInFlight()
{
    return g_detached.load();
}

void detail::countDetached(int delta)
{
    g_detached += delta;
}

void setUnhandledErrorHook(UnhandledErrorHook h)
{
    hook() = std::move(h);
}

void reportUnhandled(std::exception_ptr error)
{
    const QString trace = errorStackTrace(error);
    // A hook that throws does not lose the error: control falls through to stderr.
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
