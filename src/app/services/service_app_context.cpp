/*
 * Keeps the current context as a read-only shared snapshot and answers picture queries from it,
 * leaving out addresses recorded as failed. setContext and clear do not touch the failed list, so
 * it carries over to the next context.
 */
#include "service_app_context.h"

namespace gs {

void ServiceAppContext::setContext(AppContext context)
{
    m_context = std::make_shared<const AppContext>(std::move(context));
    // Called after the swap, so a listener already reads the new context.
    if (m_announceChange)
        m_announceChange();
}

void ServiceAppContext::clear()
{
    m_context.reset();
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
        if (!m_failedImageUrls.contains(promotion.imageUrl))
            out.push_back(promotion);
    }
    return out;
}

} // namespace gs
