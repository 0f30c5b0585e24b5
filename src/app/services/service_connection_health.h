#pragma once

#include "services/diagnostics_state.h"
#include "utils/clock.h"
#include "utils/utils_timer.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gs {

// Counts what happens on the live data path (broker link, messages, context
// updates, subscribe requests) and writes one summary line every 30 minutes,
// so that an operator reading the logs sees how healthy the link was. It
// never changes behaviour.
class ServiceConnectionHealth {
public:
    static constexpr Millis kSummaryPeriod = std::chrono::minutes(30);

    // `diagnostics` says which diagnostics the summary names as switched off.
    explicit ServiceConnectionHealth(DiagnosticsLinks diagnostics = {});

    // Restarts the window and the periodic summary.
    void init();
    // Stops the summary and writes the last one.
    void onDispose();

    void markRabbitConnected();
    void markRabbitDisconnected();
    void markRabbitError(const QString &error);
    void markRabbitMessageReceived();
    void markRabbitIgnored(const QString &reason);
    void markRabbitRefused();
    // The guest's screen turned stale, and how long it was until it was
    // current again.
    void markStaleBegan();
    void markStaleEnded(std::int64_t seconds);
    void markRabbitDecodeError(const QString &error);
    // `createdAt` as the caller prints it; absent for a message without one.
    void markContextUpdated(const std::optional<QString> &createdAt);
    void markSubscribeSuccess(const QString &source);
    void markSubscribeError(const QString &error, const QString &source);
    // A start-up step tried again by itself after a failure.
    void markStartRetry();

    // Writes the summary line, then starts a new window.
    void logWindowSummary();
    QString windowSummary() const;

private:
    // Counts per key, in the order the keys were first seen in this window.
    using CountMap = std::vector<std::pair<QString, std::int64_t>>;
    static void count(CountMap &map, const QString &key);
    static QString mapText(const CountMap &map);
    static QString timeText(const std::optional<SystemTime> &time);
    void resetWindow();

    DiagnosticsLinks m_diagnostics;
    std::shared_ptr<UtilsTimer> m_summaryTimer;
    SystemTime m_windowStart;

    bool m_rabbitConnectedNow = false;
    std::optional<SystemTime> m_lastRabbitConnection;
    std::optional<SystemTime> m_lastRabbitDisconnection;
    std::optional<SystemTime> m_lastRabbitError;
    std::optional<SystemTime> m_lastContextUpdate;
    std::optional<SystemTime> m_lastSubscribeSuccess;
    std::optional<SystemTime> m_lastSubscribeError;

    std::int64_t m_rabbitConnections = 0;
    std::int64_t m_rabbitDisconnections = 0;
    std::int64_t m_rabbitErrors = 0;
    std::int64_t m_rabbitMessages = 0;
    std::int64_t m_contextUpdates = 0;
    std::int64_t m_rabbitDecodeErrors = 0;
    // Refused at the door: too large or nested too deep to read.
    std::int64_t m_rabbitRefused = 0;
    std::int64_t m_stalePeriods = 0;
    std::int64_t m_staleSeconds = 0;
    std::int64_t m_subscribeSuccesses = 0;
    std::int64_t m_subscribeErrors = 0;
    std::int64_t m_startRetries = 0;
    CountMap m_ignoredByReason;
    CountMap m_subscribeSuccessesBySource;
    CountMap m_subscribeErrorsBySource;
};

} // namespace gs
