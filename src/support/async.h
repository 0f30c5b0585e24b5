#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>

namespace gs {

// Receives every error that escapes a handler or a detached task.
using UnhandledErrorHook = std::function<void(std::exception_ptr, const QString &stackTrace)>;
void setUnhandledErrorHook(UnhandledErrorHook hook);
void reportUnhandled(std::exception_ptr error);

namespace detail {
template<class T>
QCoro::Task<void> runDetached(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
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

} // namespace gs
