#pragma once

#include "models/app_context.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace gs {

// Holds the one current order context for the whole application and
// announces every replacement, so that the home screen rebuilds. Also keeps
// the image addresses that failed to load, so broken pictures stay hidden.
class ServiceAppContext {
public:
    // `announceChange` tells the screens that the context was replaced; none
    // replaces it unannounced.
    explicit ServiceAppContext(std::function<void()> announceChange = {}) : m_announceChange(std::move(announceChange)) {}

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
    std::function<void()> m_announceChange;
    std::shared_ptr<const AppContext> m_context;
    QStringList m_failedImageUrls;
};

} // namespace gs
