#include "amqp_job_relay.h"

#include "thread_handover.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace gs {

namespace {

// One awaited operation. It is resumed exactly once, on the UI thread: by the
// relay when its job has run, or, when the worker thread has ended without
// running it, by the exit path (a frame nobody resumes is leaked with all
// it holds).
struct PendingJob {
    std::coroutine_handle<> handle;
    QPointer<QThread> thread;
    bool resumed = false;
};

// Awaited operations not yet resumed (UI thread only).
std::vector<std::shared_ptr<PendingJob>> &pendingJobs()
{
    static std::vector<std::shared_ptr<PendingJob>> list;
    return list;
}

void resumePending(const std::shared_ptr<PendingJob> &pending)
{
    if (pending->resumed)
        return;
    pending->resumed = true;
    std::erase(pendingJobs(), pending);
    pending->handle.resume();
}

} // namespace

bool workerEnded(const QPointer<QThread> &thread)
{
    return !thread || thread->isFinished();
}

void resumeAbandonedJobs()
{
    for (;;) {
        auto &list = pendingJobs();
        const auto it = std::find_if(list.begin(), list.end(), [](const auto &p) { return workerEnded(p->thread); });
        if (it == list.end())
            return;
        const std::shared_ptr<PendingJob> pending = *it;
        resumePending(pending);
    }
}

bool WorkerAwaiter::await_suspend(std::coroutine_handle<> h)
{
    // A worker that has ended runs nothing more: the operation fails at once.
    if (workerEnded(thread))
        return false;
    auto pending = std::make_shared<PendingJob>(PendingJob{h, thread});
    pendingJobs().push_back(pending);
    postCall(worker, [job = job, pending, relay = relay]() {
        job();
        postCall(relay, [pending]() { resumePending(pending); });
    });
    return true;
}

} // namespace gs
