#include "service_live_freshness.h"

#include "logger/logger.h"
#include "services/service_connection_health.h"
#include "utils/utils_timer.h"

#include <QDateTime>

namespace gs {

namespace {

QString localTimeText(SystemTime time)
{
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

} // namespace

ServiceLiveFreshness::ServiceLiveFreshness(Links links) : m_links(std::move(links)) {}

ServiceLiveFreshness::~ServiceLiveFreshness()
{
    if (m_grace)
        m_grace->cancel();
}

void ServiceLiveFreshness::linkDown()
{
    m_consuming = false;
    // A failure while already down (the next attempt failing too) keeps the
    // moment the link was first lost.
    if (m_downSince)
        return;
    m_downSince = clock().now();
    if (m_stale)
        return; // still waiting for a context after an earlier outage
    m_grace = UtilsTimer::create(kGrace, [this](UtilsTimer &timer) {
        timer.cancel();
        graceOver();
    });
}

void ServiceLiveFreshness::graceOver()
{
    if (m_stale || !m_downSince || m_consuming)
        return;
    m_stale = true;
    const QString line = QStringLiteral("Guest screen stale: live link down since %1").arg(localTimeText(*m_downSince));
    logW(line);
    if (m_links.breadcrumb)
        m_links.breadcrumb(line);
    if (ServiceConnectionHealth *health = m_links.health ? m_links.health() : nullptr)
        health->markStaleBegan();
    Q_EMIT staleChanged();
}

void ServiceLiveFreshness::linkConsuming()
{
    m_consuming = true;
    if (m_grace)
        m_grace->cancel();
    // Back within the grace: nothing was ever shown, nothing to take back.
    // Back after it: the screen stays stale until a context arrives.
    if (!m_stale)
        m_downSince.reset();
}

void ServiceLiveFreshness::contextApplied()
{
    if (m_stale && m_consuming)
        becomeCurrent();
}

void ServiceLiveFreshness::becomeCurrent()
{
    const SystemTime since = m_downSince.value_or(clock().now());
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(clock().now() - since).count();
    m_stale = false;
    m_downSince.reset();
    const QString line = QStringLiteral("Guest screen current again after %1 s").arg(seconds);
    logI(line);
    if (m_links.breadcrumb)
        m_links.breadcrumb(line);
    if (ServiceConnectionHealth *health = m_links.health ? m_links.health() : nullptr)
        health->markStaleEnded(seconds);
    Q_EMIT staleChanged();
}

void ServiceLiveFreshness::showForPicture(bool stale)
{
    if (m_stale == stale)
        return;
    m_stale = stale;
    Q_EMIT staleChanged();
}

} // namespace gs
