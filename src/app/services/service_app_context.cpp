/*
 * Swaps the current order context in and out, estimates how much memory the outgoing one held, and
 * filters its pictures against the addresses that failed to load. setContext and clear both pass
 * the old context through release, which drops it and, for a large one, runs the memory callback.
 * The getters apply the failed list when they are called, so the context itself stays unchanged
 * and the list carries over from one context to the next.
 */
#include "service_app_context.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gs {

namespace {

// A QChar takes 2 bytes, so a text of 10 characters counts as 20; spare capacity is not counted.
std::size_t textBytes(const QString &text)
{
    return std::size_t(text.size()) * sizeof(QChar);
}

std::size_t modifiersBytes(const std::vector<ModifierItem> &modifiers)
{
    std::size_t bytes = 0;
    for (const ModifierItem &m : modifiers)
        bytes += sizeof m + textBytes(m.name);
    return bytes;
}

std::size_t productBytes(const ProductItem &product)
{
    return sizeof product + textBytes(product.name) + modifiersBytes(product.modifiers);
}

} // namespace

std::size_t ServiceAppContext::heldBytes(const AppContext &context)
{
    std::size_t bytes = sizeof context + textBytes(context.greetingText.value_or(QString()));
    for (const QString &url : context.greetingPromoImages)
        bytes += sizeof url + textBytes(url);
    if (!context.order)
        return bytes;
    const Order &order = *context.order;
    for (const OrderItem &item : order.orderItems)
        bytes += sizeof item + productBytes(item.primary) + (item.secondary ? productBytes(*item.secondary) : 0) + modifiersBytes(item.modifiers);
    const Loyalty &loyalty = order.loyalty;
    // The tags are joined only to add up their lengths.
    for (const Promotion &p : loyalty.promotions)
        bytes += sizeof p + textBytes(p.name) + textBytes(p.imageUrl) + textBytes(p.tags.join(QString()));
    for (const Recommendation &r : loyalty.recommendations)
        bytes += sizeof r + textBytes(r.name) + textBytes(r.imageUrl);
    bytes += textBytes(loyalty.anonymousGreetingText) + textBytes(loyalty.anonymousLoyaltyText) + textBytes(loyalty.anonymousQrData)
             + textBytes(loyalty.clientGreetingMessage);
    if (order.client)
        bytes += textBytes(order.client->name) + textBytes(order.client->surname);
    return bytes;
}

void ServiceAppContext::trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ServiceAppContext::setContext(AppContext context)
{
    // The new context is in place before the change is announced, so a handler that calls
    // context() gets the new one.
    std::shared_ptr<const AppContext> previous = std::exchange(m_context, std::make_shared<const AppContext>(std::move(context)));
    // The move matters: a copy kept here would hold the use count at 2, and release would not see
    // itself as the last holder.
    release(std::move(previous));
    if (m_announceChange)
        m_announceChange();
}

void ServiceAppContext::clear()
{
    release(std::exchange(m_context, nullptr));
}

void ServiceAppContext::release(std::shared_ptr<const AppContext> previous)
{
    // A huge order, replaced by a small one, leaves its memory with glibc,
    // which keeps freed pages under its top: the footprint would stay at the
    // huge order's until the heap happened to shrink.
    const bool large = previous && previous.use_count() == 1 && heldBytes(*previous) >= kLargeContextBytes;
    // The size has to be measured before this reset, and the callback has to run after it, since
    // only freed memory can be given back. A text of 524,288 characters makes 1,048,576 bytes,
    // which already counts as large.
    previous.reset();
    if (large && m_releaseMemory)
        m_releaseMemory();
}

bool ServiceAppContext::addFailedImageUrl(const QString &url)
{
    if (m_failedImageUrls.contains(url))
        return false;
    m_failedImageUrls << url;
    return true;
}

QStringList ServiceAppContext::getGreetingPromoImages() const
{
    QStringList out;
    if (!m_context)
        return out;
    for (const QString &url : m_context->greetingPromoImages) {
        if (!m_failedImageUrls.contains(url))
            out << url;
    }
    return out;
}

std::vector<Promotion> ServiceAppContext::getPromotions() const
{
    std::vector<Promotion> out;
    if (!m_context || !m_context->order)
        return out;
    for (const Promotion &promotion : m_context->order->loyalty.promotions) {
        // Matching is by the exact address; promotions that pass are copied out.
        if (!m_failedImageUrls.contains(promotion.imageUrl))
            out.push_back(promotion);
    }
    return out;
}

} // namespace gs
