/*
 * Collects log events in a bounded in-memory queue and posts them to a Loki server as one labelled
 * JSON stream per push. LogSenderOutput feeds addLog, init arms a one-shot timer, and that timer
 * starts sendLogs, which arms the next one when it ends. Buffered events carry rising numbers, and
 * a successful push removes those up to the last number it sent. A failed push keeps them for the
 * next round, unless the server's answer names a time limit that older events cannot meet. dispose
 * wakes a waiting push, which then unwinds without touching the queue again.
 */
#include "service_log_sender.h"

#include "app_error.h"
#include "async.h"
#include "logger/logger.h"
#include "models/app_context.h"
#include "utils/utils_timer.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace gs {

namespace {

// Null and empty both come out as nullopt, so pushBody, which tests only for presence, writes no
// label for a text passed through here.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

ServiceLogSender::ServiceLogSender(LokiSettings settings, LabelSource labels)
    : m_settings(std::move(settings)), m_labels(std::move(labels))
{
}

ServiceLogSender::~ServiceLogSender()
{
    // Runs before the life token ends: a waiting push resumes inside this call, still resets
    // m_sending on a live object and unwinds with DisposedError.
    dispose();
    m_life.end();
}

void ServiceLogSender::addLog(const LogEvent &event)
{
    // Trimmed before the append: a queue of 1000 takes the new event and holds 1001, and the next
    // call drops one before it adds its own.
    while (m_buffer.size() > kMaxEvents)
        m_buffer.pop_front();
    m_buffer.push_back(Buffered{m_nextSeq++, event});
    // The total is summed afresh on each call, so the removals in sendLogs and dropOlderThan need
    // no running count to keep in step.
    qsizetype text = 0;
    for (const Buffered &b : m_buffer)
        text += textSize(b.event);
    // The newest always stays, however long.
    while (m_buffer.size() > 1 && text > kMaxText) {
        text -= textSize(m_buffer.front().event);
        m_buffer.pop_front();
    }
}

void ServiceLogSender::init()
{
    if (m_disposed || !isEnabled())
        return;
    armTimer();
}

void ServiceLogSender::armTimer()
{
    if (m_timer)
        m_timer->cancel();
    auto alive = m_life.token();
    // One-shot: the next push is planned only when this one has ended, so
    // a slow server never sees two pushes of the same events at once.
    m_timer = UtilsTimer::create(m_settings.pushPeriod, [this, alive](UtilsTimer &timer) {
        timer.cancel();
        if (alive && !m_disposed)
            detach(sendLogs());
    });
}

bool ServiceLogSender::isTimerActive() const
{
    return m_timer && m_timer->isActive();
}

void ServiceLogSender::dispose()
{
    m_disposed = true;
    if (m_timer)
        m_timer->cancel();
    m_timer.reset();
    // abort makes Qt emit finished, which may already resume the push. The resumePush below covers
    // a reply that is gone and does nothing if the handle was taken.
    if (m_reply)
        m_reply->abort();
    resumePush();
}

bool ServiceLogSender::ReplyAwaiter::await_ready() const
{
    // With no reply, or one already finished, no finished signal would come to wake the push, so
    // it must not suspend. sendLogs turns a null reply into a failure.
    return !reply || reply->isFinished();
}

void ServiceLogSender::ReplyAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    sender->m_waiting = handle;
    ServiceLogSender *owner = sender;
    // With the reply as context object, the connection goes when the reply does.
    QObject::connect(reply, &QNetworkReply::finished, reply, [owner] { owner->resumePush(); });
}

void ServiceLogSender::resumePush()
{
    // The handle is taken out before resuming, because both the finished signal and dispose come
    // here and a coroutine may be resumed only once per suspension.
    if (auto handle = std::exchange(m_waiting, {}))
        handle.resume();
}

QStringList ServiceLogSender::bufferedMessages() const
{
    QStringList out;
    for (const Buffered &b : m_buffer)
        out << b.event.message;
    return out;
}

ServiceLogSender::Labels ServiceLogSender::labelsOf(const QString &guestId, const AppContext *context)
{
    Labels labels;
    labels.guestId = guestId;
    if (!context)
        return labels;
    labels.terminalId = nonEmpty(context->terminalId);
    if (context->order) {
        labels.orderNum = nonEmpty(context->order->number);
        labels.orderId = nonEmpty(context->order->id);
    }
    return labels;
}

QString ServiceLogSender::nanosText(SystemTime time)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    // Example: 1700000000123456 microseconds become "1700000000123456000".
    return QString::number(micros) + QStringLiteral("000");
}

nlohmann::ordered_json ServiceLogSender::pushBody(const std::vector<LogEvent> &events, const Labels &labels)
{
    using Json = nlohmann::ordered_json;
    // Labels belong to the stream and not to single lines, so all events of one push share them.
    // Absent optional labels leave no key behind.
    Json stream = Json::object();
    stream["guest_id"] = labels.guestId.toStdString();
    if (labels.terminalId)
        stream["context_terminalID"] = labels.terminalId->toStdString();
    if (labels.orderNum)
        stream["context_orderNum"] = labels.orderNum->toStdString();
    if (labels.orderId)
        stream["context_orderId"] = labels.orderId->toStdString();
    Json values = Json::array();
    // Loki takes a line as a pair of strings, the time in nanoseconds and then the text.
    for (const LogEvent &e : events)
        values.push_back(Json::array({nanosText(e.time).toStdString(), e.message.toStdString()}));
    return Json{{"streams", Json::array({Json{{"stream", std::move(stream)}, {"values", std::move(values)}}})}};
}

QNetworkAccessManager &ServiceLogSender::manager()
{
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    return *m_manager;
}

void ServiceLogSender::dropOlderThan(SystemTime limit, std::size_t *dropped)
{
    const std::size_t before = m_buffer.size();
    // Tests the whole queue and not just its front, so it does not rely on events being in time
    // order. An event exactly at the limit stays.
    std::erase_if(m_buffer, [limit](const Buffered &b) { return b.event.time < limit; });
    *dropped = before - m_buffer.size();
}

QCoro::Task<void> ServiceLogSender::sendLogs()
{
    // These exits arm no timer: a push under way arms the next one itself, and a disabled or
    // disposed sender plans none.
    if (!isEnabled() || m_sending || m_disposed)
        co_return;
    auto alive = m_life.token();
    m_sending = true;

    std::size_t dropped = 0;
    dropOlderThan(clock().now() - kMaxAge, &dropped);
    if (dropped > 0)
        logI(QStringLiteral("Удалено старых логов: %1").arg(dropped));

    // A copy, since addLog may grow or trim the queue while the push waits for its reply.
    std::vector<LogEvent> snapshot;
    snapshot.reserve(m_buffer.size());
    for (const Buffered &b : m_buffer)
        snapshot.push_back(b.event);
    // Events arriving while the push travels get higher numbers and stay.
    const std::uint64_t lastSent = m_buffer.empty() ? 0 : m_buffer.back().seq;

    std::optional<QString> failure;
    try {
        // The labels are read when the push starts, so events logged under an earlier order travel
        // with the labels of the current one.
        const Labels labels = m_labels ? m_labels() : Labels{};
        const std::string body = pushBody(snapshot, labels).dump();
        QNetworkRequest request(QUrl(m_settings.url + QStringLiteral("/loki/api/v1/push/mobile")));
        // In milliseconds: Qt aborts a transfer that stalls for 30 seconds, which finishes the
        // reply and so ends the wait.
        request.setTransferTimeout(30000);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader(QByteArrayLiteral("X-Scope-OrgID"), m_settings.tenant.toUtf8());
        if (!m_settings.user.isEmpty() || !m_settings.password.isEmpty()) {
            const QByteArray credentials = (m_settings.user + QLatin1Char(':') + m_settings.password).toUtf8();
            request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Basic ") + credentials.toBase64());
        }
        // A QPointer, because the reply can be destroyed while the push is suspended and then has
        // to read as null.
        QPointer<QNetworkReply> reply = manager().post(request, QByteArray::fromStdString(body));
        m_reply = reply;
        co_await ReplyAwaiter{this, reply.data()};
        // The token is tested first, since reading m_disposed would already touch a destroyed
        // sender.
        if (!alive || m_disposed) {
            if (reply)
                reply->deleteLater();
            if (alive)
                m_sending = false;
            throw DisposedError(QStringLiteral("ServiceLogSender disposed"));
        }
        m_reply = nullptr;
        if (!reply)
            throw AppError(QStringLiteral("the log push was dropped"));
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means that no HTTP answer came, such as a refused connection or a timeout.
        if (!status.isValid()) {
            failure = reply->errorString();
        } else if (!QString::number(status.toInt()).startsWith(QLatin1Char('2'))) {
            failure = QStringLiteral("Ошибка отправки логов код(%1) [%2]").arg(status.toInt()).arg(QString::fromUtf8(reply->readAll()));
        } else {
            // Example: if 40 was the last number sent and 41 arrived meanwhile, only 41 stays. An
            // empty snapshot gives 0, which matches nothing because numbering starts at 1.
            std::erase_if(m_buffer, [lastSent](const Buffered &b) { return b.seq <= lastSent; });
        }
    } catch (const DisposedError &) {
        throw;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    m_sending = false;
    if (failure)
        onErrorLogSend(*failure);
    // Success and failure both wait a full pushPeriod before the next push.
    if (!m_disposed)
        armTimer();
}

void ServiceLogSender::onErrorLogSend(const QString &failure)
{
    logE(QStringLiteral("Ошибка при отправке логов в loki [%1]").arg(failure));
    // Both marks are needed: the status as sendLogs wrote it into the text, and Loki's words for
    // events that are too old. Other failures leave the queue as it is.
    if (!failure.contains(QStringLiteral("400")) || !failure.contains(QStringLiteral("too far behind")))
        return;
    logI(QStringLiteral("Удаляем старые логи из-за ошибки таймстемпов"));
    static const QRegularExpression oldest(QStringLiteral("oldest acceptable timestamp is: ([0-9TZ:-]+)"));
    const QRegularExpressionMatch match = oldest.match(failure);
    const QString text = match.hasMatch() ? match.captured(1) : QString();
    QDateTime limit = QDateTime::fromString(text, Qt::ISODate);
    // If the pattern did not match, text is empty and the date invalid, so nothing is dropped on a
    // guess.
    if (!limit.isValid()) {
        logE(QStringLiteral("Ошибка парсинга времени из ошибки Loki: not an ISO 8601 date-time [%1]").arg(text));
        return;
    }
    // The server speaks UTC; a time without a zone is not the display's local time.
    if (!text.endsWith(QLatin1Char('Z')) && limit.timeSpec() == Qt::LocalTime)
        limit.setTimeSpec(Qt::UTC);
    std::size_t dropped = 0;
    dropOlderThan(SystemTime(std::chrono::milliseconds(limit.toMSecsSinceEpoch())), &dropped);
    logI(QStringLiteral("Удалено %1 логов старше %2").arg(dropped).arg(limit.toUTC().toString(Qt::ISODate)));
}

void LogSenderOutput::output(const OutputEvent &event)
{
    // Once the sender is destroyed, lock gives null and the event is skipped here.
    if (auto sender = m_sender.lock())
        sender->addLog(event.origin);
}

} // namespace gs
