#pragma once

// The coroutines of the UI thread awaiting jobs that a broker worker runs on
// its own thread: each job goes over as a posted call, and its coroutine is
// resumed on the UI thread through the client's relay, or by the exit path
// when the worker ended first.

#include <QObject>
#include <QPointer>
#include <QThread>
#include <coroutine>
#include <functional>

namespace gs {

bool workerEnded(const QPointer<QThread> &thread);

// Resumes every operation whose worker has ended; each then fails with
// "client retired" unless its job ran. Resuming may start further operations
// on ended workers, hence the loop.
void resumeAbandonedJobs();

// Runs a job on the worker thread and resumes the awaiting coroutine on the
// UI thread through the relay, which outlives the worker thread.
struct WorkerAwaiter {
    QObject *worker;
    QPointer<QThread> thread;
    QObject *relay;
    std::function<void()> job;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

} // namespace gs
