#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

// Data handed to another thread through Qt (its thread pool, a queued call)
// is ordered by Qt's own locks, which ThreadSanitizer cannot see in a Qt it
// did not build. `handOver(p)` before the hand-over and `takeOver(p)` first
// thing on the receiving thread tell it; in any other build they are nothing.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace gs {

inline void handOver([[maybe_unused]] const void *p)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(p));
#endif
}

inline void takeOver([[maybe_unused]] const void *p)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(p));
#endif
}

// A call run on the thread of the object that receives it. Unlike a queued
// QMetaObject::invokeMethod, whose functor is written into Qt's own carrier
// after the last point we could mark, the call here is whole before it is
// handed over and read only after it is taken over: the hand-over is exact
// under ThreadSanitizer. The receiver passes its events to `runCall` first.
class CallEvent : public QEvent {
public:
    explicit CallEvent(std::function<void()> call);
    // A call dropped unrun is destroyed on whichever thread drops it.
    ~CallEvent() override;
    static QEvent::Type eventType();

    std::function<void()> call;
};

// Queues `call` for the thread of `receiver`; dropped unrun (and destroyed
// there) if the receiver is deleted first.
void postCall(QObject *receiver, std::function<void()> call);

// Queues `call` for the application's thread (the UI thread), handed over
// as exactly as postCall; false, and nothing queued, without an application.
bool postToApp(std::function<void()> call);

// True when `event` was a posted call, which has then run.
bool runCall(QEvent *event);

// A receiver for posted calls and nothing else.
class CallReceiver : public QObject {
public:
    using QObject::QObject;

protected:
    bool event(QEvent *event) override;
};

} // namespace gs
