/*
 * Collects counts and last-event times for the broker link, context updates and subscribe
 * requests, and turns them into a periodic log line. The mark methods only add to the current
 * window, and some also log at once. The timer started by init calls logWindowSummary, which
 * writes the totals and then empties the window; onDispose stops the timer and writes what is
 * left. Nothing here takes a lock, so the marks and the timer callback have to run on one thread.
 */
#include "service_connection_health.h"


#include "logger/logger.h"

#include <QDateTime>
#include <QStringList>

namespace gs {

// The window start is set here as well, so a summary asked for before init still has a time to
// measure from.
ServiceConnectionHealth::ServiceConnectionHealth(DiagnosticsLinks diagnostics) : m_diagnostics(std::move(diagnostics)), m_windowStart(clock().now()) {}

void ServiceConnectionHealth::init()
{
    // There is no timer before the first init; on a repeated call the earlier one is cancelled
    // before it is replaced.
    if (m_summaryTimer)
        m_summaryTimer->cancel();
    // Only the start time moves here: counts marked before this call stay and appear in the first
    // summary.
    m_windowStart = clock().now();
    // The callback holds a bare `this`, so it must not fire once this object is gone; onDispose
    // cancels the timer for that reason.
    m_summaryTimer = UtilsTimer::create(kSummaryPeriod, [this](UtilsTimer &) { logWindowSummary(); });
    logI(QStringLiteral("Мониторинг подключения запущен периодМинут[%1]")
             .arg(std::chrono::duration_cast<std::chrono::minutes>(kSummaryPeriod).count()));
}

// Cancelling comes first, then the last, usually shorter, window is written. The summary is
// written even when init never ran.
void ServiceConnectionHealth::onDispose()
{
    if (m_summaryTimer)
        m_summaryTimer->cancel();
    logWindowSummary();
}

// Each call counts, even when the flag is already true: two connects without a disconnect between
// them give 2.
void ServiceConnectionHealth::markRabbitConnected()
{
    m_rabbitConnectedNow = true;
    ++m_rabbitConnections;
    m_lastRabbitConnection = clock().now();
}

void ServiceConnectionHealth::markRabbitDisconnected()
{
    m_rabbitConnectedNow = false;
    ++m_rabbitDisconnections;
    m_lastRabbitDisconnection = clock().now();
}

// An error leaves the connected flag alone; only markRabbitConnected and markRabbitDisconnected
// change it.
void ServiceConnectionHealth::markRabbitError(const QString &error)
{
    ++m_rabbitErrors;
    m_lastRabbitError = clock().now();
    logE(QStringLiteral("Мониторинг подключения: ошибка Rabbit [%1]").arg(error));
}

void ServiceConnectionHealth::markRabbitMessageReceived()
{
    ++m_rabbitMessages;
}

// Each distinct text becomes its own entry in the summary, so reasons should come from a small
// fixed set.
void ServiceConnectionHealth::markRabbitIgnored(const QString &reason)
{
    count(m_ignoredByReason, reason);
}

// Decode errors have their own counter and do not raise the broker error count or its last-error
// time.
void ServiceConnectionHealth::markRabbitDecodeError(const QString &error)
{
    ++m_rabbitDecodeErrors;
    logE(QStringLiteral("Мониторинг подключения: ошибка декодирования Rabbit [%1]").arg(error));
}

void ServiceConnectionHealth::markRabbitRefused()
{
    ++m_rabbitRefused;
}

void ServiceConnectionHealth::markStaleBegan()
{
    ++m_stalePeriods;
}

// The period is counted in the window where it began, the seconds in the window where it ended. A
// screen that turns stale 5 minutes before a summary and recovers 10 minutes after it gives 1
// period and 0 seconds in the first line, then 0 periods and 900 seconds in the next.
void ServiceConnectionHealth::markStaleEnded(std::int64_t seconds)
{
    m_staleSeconds += seconds;
}

void ServiceConnectionHealth::markContextUpdated(const std::optional<QString> &createdAt)
{
    ++m_contextUpdates;
    m_lastContextUpdate = clock().now();
    // An update without a creation time is still counted and timed, but writes no line of its own.
    if (createdAt)
        logI(QStringLiteral("Мониторинг подключения: контекст обновлен createdAt[%1]").arg(*createdAt));
}

void ServiceConnectionHealth::markSubscribeSuccess(const QString &source)
{
    ++m_subscribeSuccesses;
    m_lastSubscribeSuccess = clock().now();
    // The total and the per-source count rise together and are reset together, so the sources add
    // up to the total.
    count(m_subscribeSuccessesBySource, source);
}

void ServiceConnectionHealth::markSubscribeError(const QString &error, const QString &source)
{
    ++m_subscribeErrors;
    m_lastSubscribeError = clock().now();
    count(m_subscribeErrorsBySource, source);
    // The two-argument arg fills both markers in one pass, so a percent marker inside the source
    // text is not replaced by the error.
    logE(QStringLiteral("Мониторинг подключения: ошибка subscribe источник[%1] ошибка[%2]").arg(source, error));
}

void ServiceConnectionHealth::markStartRetry()
{
    ++m_startRetries;
}

void ServiceConnectionHealth::logWindowSummary()
{
    // The text must be built before the reset, or every count in it would read zero.
    logI(windowSummary());
    resetWindow();
}

// Reading the summary changes nothing, so it can be asked for in the middle of a window.
QString ServiceConnectionHealth::windowSummary() const
{
    // Whole minutes only: 29 minutes 59 seconds gives 29, and a window closed after 40 seconds
    // gives 0.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(clock().now() - m_windowStart).count();
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QStringList parts{
        QStringLiteral("Сводка состояния подключения окноМинут[%1]").arg(minutes),
        QStringLiteral("rabbitПодключенСейчас[%1]").arg(flag(m_rabbitConnectedNow)),
        QStringLiteral("rabbitПодключения[%1]").arg(m_rabbitConnections),
        QStringLiteral("rabbitОтключения[%1]").arg(m_rabbitDisconnections),
        QStringLiteral("rabbitОшибки[%1]").arg(m_rabbitErrors),
        QStringLiteral("rabbitСообщения[%1]").arg(m_rabbitMessages),
        QStringLiteral("обновленияКонтекста[%1]").arg(m_contextUpdates),
        QStringLiteral("ошибкиДекодированияRabbit[%1]").arg(m_rabbitDecodeErrors),
        QStringLiteral("subscribeУспех[%1]").arg(m_subscribeSuccesses),
        QStringLiteral("subscribeОшибки[%1]").arg(m_subscribeErrors),
        QStringLiteral("повторыЗапуска[%1]").arg(m_startRetries),
        QStringLiteral("игнорыПоПричинам[%1]").arg(mapText(m_ignoredByReason)),
        QStringLiteral("subscribeУспехПоИсточнику[%1]").arg(mapText(m_subscribeSuccessesBySource)),
        QStringLiteral("subscribeОшибкиПоИсточнику[%1]").arg(mapText(m_subscribeErrorsBySource)),
        QStringLiteral("последнееПодключениеRabbit[%1]").arg(timeText(m_lastRabbitConnection)),
        QStringLiteral("последнееОтключениеRabbit[%1]").arg(timeText(m_lastRabbitDisconnection)),
        QStringLiteral("последняяОшибкаRabbit[%1]").arg(timeText(m_lastRabbitError)),
        QStringLiteral("последнееОбновлениеКонтекста[%1]").arg(timeText(m_lastContextUpdate)),
        QStringLiteral("последнийУспехSubscribe[%1]").arg(timeText(m_lastSubscribeSuccess)),
        QStringLiteral("последняяОшибкаSubscribe[%1]").arg(timeText(m_lastSubscribeError)),
        // Counters of our own come after the established ones, so readers
        // of the summary keep their places.
        QStringLiteral("отклоненныеСообщенияRabbit[%1]").arg(m_rabbitRefused),
        QStringLiteral("устаревшийЭкран[%1]").arg(m_stalePeriods),
        QStringLiteral("устаревшийЭкранСекунд[%1]").arg(m_staleSeconds),
    };
    // Whoever reads this summary also learns what cannot reach them.
    parts << diagnosticsSwitchedOff(m_diagnostics);
    return parts.join(QLatin1Char(' '));
}

void ServiceConnectionHealth::resetWindow()
{
    // The connected flag and the last-event times describe the link, not the
    // window, so they carry over.
    m_windowStart = clock().now();
    // A new counter has to be zeroed here too, or it would keep adding up across windows.
    m_rabbitConnections = 0;
    m_rabbitDisconnections = 0;
    m_rabbitErrors = 0;
    m_rabbitMessages = 0;
    m_contextUpdates = 0;
    m_rabbitDecodeErrors = 0;
    m_rabbitRefused = 0;
    m_stalePeriods = 0;
    m_staleSeconds = 0;
    m_subscribeSuccesses = 0;
    m_subscribeErrors = 0;
    m_startRetries = 0;
    // Clearing also forgets the order of the keys, so the next window lists them as they first
    // appear in it.
    m_ignoredByReason.clear();
    m_subscribeSuccessesBySource.clear();
    m_subscribeErrorsBySource.clear();
}

void ServiceConnectionHealth::count(CountMap &map, const QString &key)
{
    // A linear search keeps first-seen order: the keys a, b, a end as a with 2, then b with 1. The
    // reference is needed so that the increment reaches the stored pair.
    for (auto &[k, n] : map) {
        if (k == key) {
            ++n;
            return;
        }
    }
    map.emplace_back(key, 1);
}

QString ServiceConnectionHealth::mapText(const CountMap &map)
{
    // The dash shows that nothing was counted; otherwise the entries read like "a:2,b:1", with
    // keys written unescaped.
    if (map.empty())
        return QStringLiteral("-");
    QStringList entries;
    for (const auto &[key, n] : map)
        entries << key + QLatin1Char(':') + QString::number(n);
    return entries.join(QLatin1Char(','));
}

QString ServiceConnectionHealth::timeText(const std::optional<SystemTime> &time)
{
    // "null" means the event has not happened since this object was made, not merely in this
    // window.
    if (!time)
        return QStringLiteral("null");
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(time->time_since_epoch()).count();
    // Local time to the millisecond, without a zone offset: 42 ms past 09:05:07 ends in
    // "T09:05:07.042".
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

} // namespace gs
