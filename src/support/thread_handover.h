#pragma once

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

} // namespace gs
