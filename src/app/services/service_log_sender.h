#pragma once

#include "logger/log_event.h"
#include "utils/clock.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>
#include "utils/life_guard.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace gs {

struct AppContext;
class UtilsTimer;

// Where the log server is and how to reach it. No URL: nothing is pushed.
struct LokiSettings {
    QString url;
    QString user;
    QString password;
    QString tenant = QStringLiteral("guest-screen");
    Millis pushPeriod = std::chrono::minutes(5);
};

// Keeps every log event of the running display and pushes them to the Loki
// log server every few minutes, labelled with the display and the order on
// screen, so the support team can follow a display from afar. Events stay in
// memory only; what has not left at exit is lost.
class ServiceLogSender {
public:
    // Beyond this many events the oldest go before a new one is kept.
    static constexpr std::size_t kMaxEvents = 1000;
    // And beyond this many characters of messages: each broker message is
    // logged whole, and a thousand of a long order's held megabytes (also
    // while the push is off or its server away).
    static constexpr qsizetype kMaxText = 512 * 1024;
    static constexpr std::chrono::hours kMaxAge{24};

    struct Labels {
        QString guestId;
        std::optional<QString> terminalId;
        std::optional<QString> orderNum;
        std::optional<QString> orderId;
        bool operator==(const Labels &) const = default;
    };
    using LabelSource = std::function<Labels()>;

    explicit ServiceLogSender(LokiSettings settings = {}, LabelSource labels = {});
    ~ServiceLogSender();
    ServiceLogSender(const ServiceLogSender &) = delete;
    ServiceLogSender &operator=(const ServiceLogSender &) = delete;

    bool isEnabled() const { return !m_settings.url.isEmpty(); }

    void addLog(const LogEvent &event);
    // Starts (or restarts) the wait for the next push.
    void init();
    // One push of what is buffered; the next one is planned when it ends.
    QCoro::Task<void> sendLogs();
    // Ends the planned push and the one under way.
    void dispose();

    bool isTimerActive() const;
    std::size_t size() const { return m_buffer.size(); }
    QStringList bufferedMessages() const;

    // Empty texts count as absent: Loki labels with no value only add noise.
    static Labels labelsOf(const QString &guestId, const AppContext *context);
    static nlohmann::ordered_json pushBody(const std::vector<LogEvent> &events, const Labels &labels);
    // Nanoseconds since the epoch, from the microseconds the logger keeps.
    static QString nanosText(SystemTime time);

private:
    struct Buffered {
        std::uint64_t seq;
        LogEvent event;
    };

    // Waits for the push's reply; `dispose` resumes it at once, so the push
    // never waits on a reply that dies with its manager.
    struct ReplyAwaiter {
        ServiceLogSender *sender;
        QNetworkReply *reply;
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const {}
    };
    void resumePush();

    void onErrorLogSend(const QString &failure);
    void dropOlderThan(SystemTime limit, std::size_t *dropped);
    void armTimer();
    QNetworkAccessManager &manager();

    LokiSettings m_settings;
    LabelSource m_labels;
    std::deque<Buffered> m_buffer;
    std::uint64_t m_nextSeq = 1;
    std::shared_ptr<UtilsTimer> m_timer;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    std::coroutine_handle<> m_waiting;
    bool m_sending = false;
    bool m_disposed = false;
    LifeGuard m_life;
};

// The logger's output that hands every event to the log sender. It holds the
// sender weakly: logging goes on while services are torn down at exit.
class LogSenderOutput : public LogOutput {
public:
    explicit LogSenderOutput(std::weak_ptr<ServiceLogSender> sender) : m_sender(std::move(sender)) {}
    void output(const OutputEvent &event) override;

private:
    std::weak_ptr<ServiceLogSender> m_sender;
};

} // namespace gs
