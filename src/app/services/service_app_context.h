#pragma once

#include "models/app_context.h"

#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace gs {

// Holds the one current order context for the whole application and
// announces every replacement, so that the home screen rebuilds. Also keeps
// the image addresses that failed to load, so broken pictures stay hidden.
class ServiceAppContext {
public:
    // Below this a context held nothing worth giving back to the system.
    static constexpr std::size_t kLargeContextBytes = 1024 * 1024;

    // `announceChange` tells the screens that the context was replaced; none
    // replaces it unannounced. `releaseMemory` hands freed heap back to the
    // system; it runs once a large context is let go (default: trimHeap).
    explicit ServiceAppContext(std::function<void()> announceChange = {}, std::function<void()> releaseMemory = trimHeap)
        : m_announceChange(std::move(announceChange)), m_releaseMemory(std::move(releaseMemory))
    {
    }

    // About how many bytes the context's records and texts hold.
    static std::size_t heldBytes(const AppContext &context);
    // Gives the heap's free pages back to the system (glibc keeps them).
    static void trimHeap();

    // Makes `context` current (even when it equals the previous one) and
    // posts EventAppContextChanged; subscribers have run when it returns.
    void setContext(AppContext context);
    // Drops the current context without an event (the disconnect action
    // resets the screens itself).
    void clear();

    // The current context, shared read-only; null before the first one.
    std::shared_ptr<const AppContext> context() const { return m_context; }

    const QStringList &failedImageUrls() const { return m_failedImageUrls; }
    // Remembers a URL that failed to load until the process ends; false when
    // it was already known (the caller then has nothing to rebuild).
    bool addFailedImageUrl(const QString &url);

    // The idle screen's images without the failed ones, in the order received.
    QStringList getGreetingPromoImages() const;
    // The order's promotions whose image has not failed, in the order received.
    std::vector<Promotion> getPromotions() const;

private:
    // Lets go of `previous`; where it was the last holder of a large
    // context, the memory it freed goes back to the system.
    void release(std::shared_ptr<const AppContext> previous);

    std::function<void()> m_announceChange;
    std::function<void()> m_releaseMemory;
    std::shared_ptr<const AppContext> m_context;
    QStringList m_failedImageUrls;
};

} // namespace gs
