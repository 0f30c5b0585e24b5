#pragma once

#include "app_error.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <optional>
#include <QString>
#include <exception>
#include <functional>

namespace gs {

// Receives every error that escapes a handler or a detached task.
using UnhandledErrorHook = std::function<void(std::exception_ptr, const QString &stackTrace)>;
void setUnhandledErrorHook(UnhandledErrorHook hook);
void reportUnhandled(std::exception_ptr error);

// Detached tasks started and not yet ended: the roots of every coroutine
// frame nobody awaits. A count that keeps growing is a leak.
int detachedInFlight();

namespace detail {
void countDetached(int delta);

struct DetachedCount {
    DetachedCount() { countDetached(1); }
    ~DetachedCount() { countDetached(-1); }
    DetachedCount(const DetachedCount &) = delete;
    DetachedCount &operator=(const DetachedCount &) = delete;
};

template<class T>
QCoro::Task<void> runDetached(QCoro::Task<T> task)
{
    // Lives in the frame: a frame destroyed without ending is counted down too.
    DetachedCount counted;
    try {
        co_await std::move(task);
    } catch (const DisposedError &) {
        // Ended at exit with its owner: nothing went wrong.
    } catch (...) {
        reportUnhandled(std::current_exception());
    }
}
} // namespace detail

// Starts work nobody awaits; its failure goes to the unhandled-error hook
// instead of vanishing with the task.
template<class T>
void detach(QCoro::Task<T> &&task)
{
    detail::runDetached(std::move(task));
}

// Runs a nested event loop until the task completes and returns its value or
// rethrows its failure (QCoro's own waitFor loses failures). For tests,
// benchmarks and shutdown paths, never for the running display.
template<class T>
T waitFor(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto runner = [](QCoro::Task<T> t, QEventLoop &l, bool &d, std::exception_ptr &e) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                e = std::current_exception();
            }
            d = true;
            l.quit();
        };
        runner(std::move(task), loop, done, error);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto runner = [](QCoro::Task<T> t, QEventLoop &l, bool &d, std::optional<T> &r, std::exception_ptr &e) -> QCoro::Task<void> {
            try {
                r.emplace(co_await std::move(t));
            } catch (...) {
                e = std::current_exception();
            }
            d = true;
            l.quit();
        };
        runner(std::move(task), loop, done, result, error);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace gs
