/*
 * Connects the display to its POS terminal and keeps its subscription renewed. The connect answer
 * is stored and its broker settings are handed on to start listening; a subscribe answer may carry
 * the context to show. Renewal runs on one-shot timers: each firing either finds the subscription
 * fresh or subscribes again, then arms the next timer. Failures switch to a slower retry and
 * finally to an alert whose button fires the check again. Call init before connecting or
 * subscribing, since both send the terminal id it loads. Suspended work checks a life token before
 * it touches the object again.
 */
#include "service_terminals.h"

#include "api/request.h"
#include "api/request_result.h"
#include "api/request_texts.h"
#include "api/terminals_rest_client.h"
#include "async.h"
#include "config/deployment_settings.h"
#include "logger/logger.h"
#include "models/app_context.h"
#include "models/errors.h"
#include "models/rabbit.h"
#include "rest/mask.h"
#include "services/service_connection_health.h"
#include "services/stored_json.h"
#include "tools/navigator.h"
#include "tools/tools_storage.h"
#include "utils/utils_timer.h"

#include <QDateTime>
#include <QSysInfo>
#include <QUuid>
#include <cmath>

namespace gs {

namespace {

// For log lines only: local time with milliseconds, anything finer cut off, and the word null when
// there is no time.
QString isoOrNull(const std::optional<SystemTime> &t)
{
    if (!t)
        return QStringLiteral("null");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t->time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs);
}

QString osName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

} // namespace

ServiceTerminals::ServiceTerminals(std::shared_ptr<TerminalsRestClient> client, Links links)
    : m_client(std::move(client)), m_links(std::move(links))
{
}

// Asked anew on each call, so a key changed behind the link is used by the next request without
// rebuilding the service.
QString ServiceTerminals::componentKey() const
{
    return m_links.componentKey ? m_links.componentKey() : QString::fromLatin1(DeploymentSettings::kDefaultComponentKey);
}

ServiceTerminals::~ServiceTerminals()
{
    // Invalidates the tokens held by timer callbacks and suspended coroutines, which is how they
    // learn that `this` must not be used.
    m_life.end();
}

// Gives the age at which a subscription is renewed: three quarters of the session timeout, so
// renewal comes before the session ends. A timeout of 30 gives 90 quarters, whole 22 and rest 2,
// hence 23 minutes; a timeout of 3 gives 9 quarters, whole 2 and rest 1, hence 2.
std::int64_t ServiceTerminals::renewalThresholdMinutes(std::int64_t sessionTimeoutMinutes)
{
    // Exact in quarters: 4 × threshold = 3 × timeout, rounded half away from zero.
    const std::int64_t quarters = sessionTimeoutMinutes * 3;
    const std::int64_t whole = quarters / 4;
    const std::int64_t rest = quarters % 4;
    if (rest >= 2)
        return whole + 1;
    // C++ division truncates toward zero, so a negative timeout leaves a negative rest: -2 gives
    // -6 quarters, whole -1 and rest -2, hence -2.
    if (rest <= -2)
        return whole - 1;
    return whole;
}

void ServiceTerminals::init()
{
    // A damaged record is dropped (the next connect stores a fresh one), and
    // the reason names no part of it: it holds the broker password and the PIN.
    StoredJson(m_links.storage).load(QString::fromLatin1(kKeyStorage), [this](const Json &json) { m_connectData = ConnectResponse::fromJson(json); });
    // The id must stay the same across restarts, so it is generated only when none is stored.
    // Without storage the new id lasts as long as this object.
    m_terminalId = m_links.storage ? m_links.storage->getString(QString::fromLatin1(kKeyTerminalId)) : QString();
    if (m_terminalId.isEmpty()) {
        m_terminalId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (m_links.storage)
            m_links.storage->putString(QString::fromLatin1(kKeyTerminalId), m_terminalId);
    }
}

void ServiceTerminals::setData(std::optional<ConnectResponse> response)
{
    // Only the masked form may be logged; the full form goes to storage below.
    logI(QStringLiteral("Вызван ") + (response ? QString::fromStdString(response->toMaskedJson().dump()) : QStringLiteral("null")));
    m_connectData = std::move(response);
    const Json json = m_connectData ? m_connectData->toJson() : Json();
    // A missing response is passed as a null pointer, not as a JSON null value, so the two stay
    // distinguishable to the store.
    StoredJson(m_links.storage).save(QString::fromLatin1(kKeyStorage), m_connectData ? &json : nullptr);
}

// Replaces the whole configuration block rather than merging fields, and only in memory: the
// stored record changes with setData. The new PIN and session timeout count from the next time
// they are read. Without a connection the data is still parsed, so a bad message still throws, but
// the result is dropped.
void ServiceTerminals::updateConfig(const Json &data)
{
    logI(QStringLiteral("data [") + QString::fromStdString(maskJson(data).dump()) + QLatin1Char(']'));
    // Read before anything changes: a mistyped configuration throws to the
    // message handler, which counts and reports it as a decode failure.
    TerminalConfigData config = TerminalConfigData::fromJson(data);
    if (m_connectData)
        m_connectData->config.data = std::move(config);
}

QString ServiceTerminals::getSettingsPin() const
{
    // An empty PIN from the terminal is no PIN: it never opens the settings
    // to whoever taps the screen, so the deployment's PIN stands in for it.
    if (m_connectData && m_connectData->config.data && m_connectData->config.data->settingsPin
        && !m_connectData->config.data->settingsPin->isEmpty())
        return *m_connectData->config.data->settingsPin;
    return m_links.defaultSettingsPin ? m_links.defaultSettingsPin() : QString();
}

// Throws when the request fails or the service is gone after a wait, because there is then no
// answer to return.
QCoro::Task<ConnectResponse> ServiceTerminals::sendConnect(bool isShowDefaultErrors)
{
    // `this` may be gone after any wait: only copies are used across them.
    auto alive = m_life.token();
    auto client = m_client;
    const QString terminalId = m_terminalId;
    const QString key = componentKey();
    const auto startListen = m_links.startListen;
    QString deviceName;
    if (m_links.deviceName) {
        auto naming = m_links.deviceName();
        deviceName = co_await naming;
    }
    if (!alive)
        throw AppError(QStringLiteral("terminal service disposed"));
    ConnectData data;
    data.attributes.push_back({QStringLiteral("Device.os"), osName()});
    if (!deviceName.isEmpty())
        data.attributes.push_back({QStringLiteral("Device.name"), deviceName});
    // The request captures copies and not `this`, so it can still run if the service is destroyed
    // meanwhile.
    auto request = Request<ConnectResponse>::create([client, key, data, terminalId] { return client->sendConnect(key, data, terminalId); },
                                                    m_links.requests, {true, isShowDefaultErrors});
    request->withProgressDialog();
    const ConnectResponse answer = co_await sendForResult(request, QStringLiteral("Failed terminals connect"));
    if (!alive)
        throw AppError(QStringLiteral("terminal service disposed"));
    // Stored before listening starts: if startListen throws, the caller sees the error but the
    // connect data is already kept.
    setData(answer);
    if (startListen) {
        auto listening = startListen(answer.rabbitMqConfig);
        co_await listening;
    }
    co_return answer;
}

QCoro::Task<void> ServiceTerminals::resyncAfterOutage()
{
    SubscribeOptions options;
    options.source = QStringLiteral("восстановление");
    // A success restarts the check interval from now, and default error messages stay off because
    // no user asked for this request.
    options.restartTimerOnSuccess = true;
    options.isShowDefaultErrors = false;
    try {
        auto subscribing = sendSubscribe(options);
        co_await subscribing;
    } catch (...) {
        // sendSubscribe has logged and counted it under its source; the
        // subscription timer goes on renewing as before.
    }
}

// Sends one subscription and applies the context in its answer. It returns nullopt when there is
// no connection to address, throws on a failed request or an unsuccessful status, and otherwise
// returns the answer. Callers that must not fail have to catch.
QCoro::Task<std::optional<TaskResponse>> ServiceTerminals::sendSubscribe(SubscribeOptions options)
{
    QString deviceName;
    if (m_links.deviceName) {
        auto naming = m_links.deviceName();
        deviceName = co_await naming;
    }
    const QString source = options.source;
    const auto connection = m_links.connection ? m_links.connection() : std::nullopt;
    if (!connection) {
        logE(QStringLiteral("sendSubscribe[") + source + QStringLiteral("] пропущен: pluginConnectionData == null"));
        if (auto *h = health())
            h->markSubscribeError(QStringLiteral("pluginConnectionData == null"), source);
        co_return std::nullopt;
    }
    const SystemTime started = clock().now();
    logI(QStringLiteral("sendSubscribe[") + source + QStringLiteral("] старт terminalIdПлагина[") + connection->terminalId
         + QStringLiteral("] componentПлагина[") + connection->componentName + QStringLiteral("] terminalIdЛокальный[") + m_terminalId
         + QLatin1Char(']'));
    TaskData task;
    // The payload carries this display's own terminal id, while the request below is addressed to
    // the terminal id from the connection; the two must not be swapped.
    task.payload = TaskPayload{m_terminalId, deviceName, componentKey()};
    auto client = m_client;
    auto request = Request<TaskResponse>::create(
        [client, connection, task] { return client->sendTask(connection->componentName, task, true, connection->terminalId); },
        m_links.requests, {true, options.isShowDefaultErrors});
    if (options.withProgressDialog)
        request->withProgressDialog();
    auto alive = m_life.token();
    TaskResponse answer;
    try {
        answer = co_await sendForResult(request, QStringLiteral("Failed terminals connect"));
    } catch (const RequestCancelledError &) {
        // A cancelled request is passed on before the general handler, so it is neither logged nor
        // marked as a subscribe error here.
        throw;
    } catch (...) {
        const QString details = errorText(std::current_exception());
        logE(QStringLiteral("sendSubscribe[") + source + QStringLiteral("] ошибка запроса elapsedMs[")
             + QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(clock().now() - started).count())
             + QStringLiteral("] details[") + details + QLatin1Char(']'));
        if (auto *h = health())
            h->markSubscribeError(details, source);
        throw;
    }
    // From here on members are changed, so a destroyed service hands back the answer untouched,
    // whatever its status.
    if (!alive)
        co_return answer;
    logI(QStringLiteral("sendSubscribe[") + source + QStringLiteral("] ответ status[") + QString::number(answer.status)
         + QStringLiteral("] elapsedMs[") + QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(clock().now() - started).count())
         + QLatin1Char(']'));
    if (!answer.isSuccess()) {
        QString message;
        // Prefers the result's own message field, falls back to the whole result as text, and to
        // the word null when there is no result. The exception carries just this text; the log and
        // the health record also get the status.
        if (answer.result && answer.result->is_object() && answer.result->contains("message"))
            message = jsonTextForm((*answer.result)["message"]);
        else
            message = answer.result ? jsonTextForm(*answer.result) : QStringLiteral("null");
        const QString reason = QStringLiteral("status[") + QString::number(answer.status) + QStringLiteral("] result[") + message + QLatin1Char(']');
        logE(QStringLiteral("sendSubscribe[") + source + QStringLiteral("] завершился неуспешно по статусу ") + reason);
        if (auto *h = health())
            h->markSubscribeError(reason, source);
        throw FailedSubscribeError(message);
    }
    // Any successful subscribe ends the recovery, not just one started by the timer.
    endRecovery();
    if (auto *h = health())
        h->markSubscribeSuccess(source);
    // Taken when the answer arrives, not when the request was sent; fire measures the
    // subscription's age from this moment.
    m_lastSubscribe = clock().now();
    if (options.restartTimerOnSuccess)
        startSubscriptionTimer();
    if (answer.result && answer.result->is_object()) {
        // Covers applying the context as well as reading it: a standard exception from either is
        // logged and does not turn the successful subscription into a failure.
        try {
            const AppContext context = AppContext::fromJson(*answer.result);
            if (m_links.applyContext)
                m_links.applyContext(context);
            logI(QStringLiteral("sendSubscribe[") + source + QStringLiteral("] контекст применен terminalIdКонтекста[")
                 + context.terminalId.value_or(QStringLiteral("null")) + QStringLiteral("] currentPosScreen[")
                 + context.currentPosScreen.value_or(QStringLiteral("null")) + QStringLiteral("] orderOpened[")
                 + (context.orderOpened ? (*context.orderOpened ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null"))
                 + QLatin1Char(']'));
        } catch (const std::exception &) {
            // The subscription itself succeeded; the shown context stays.
            logE(QStringLiteral("sendSubscribe[") + source + QStringLiteral("] result не читается как контекст"),
                 errorText(std::current_exception()));
        }
    }
    co_return answer;
}

bool ServiceTerminals::isTimerActive() const
{
    return m_timer && m_timer->isActive();
}

// Every wait goes through here. Cancelling the previous timer first keeps a single one pending,
// whether it is the normal check or a recovery retry.
void ServiceTerminals::startOneShot(Millis interval)
{
    if (m_timer)
        m_timer->cancel();
    auto alive = m_life.token();
    m_timer = UtilsTimer::create(interval, [this, alive](UtilsTimer &timer) {
        // The timer stops itself before the work starts, so checks cannot overlap through repeated
        // ticks; whoever finishes the work arms the next one. The token is tested before `this` is
        // used.
        timer.cancel();
        if (alive)
            detach(fire());
    });
}

void ServiceTerminals::startSubscriptionTimer()
{
    logI(QStringLiteral("Запуск таймера подписки через [60] сек последнееОбновление[") + isoOrNull(m_lastSubscribe) + QLatin1Char(']'));
    startOneShot(kCheckInterval);
}

// One step of the renewal cycle. Exceptions from the renewal are caught and kept as text, so the
// follow-up is chosen in one place after the wait: recovery on failure, otherwise the next normal
// check.
QCoro::Task<void> ServiceTerminals::fire()
{
    if (!m_connectData) {
        logE(QStringLiteral("_onSubscriptionTimerFire пропущен: connectData == null"));
        // Returns without arming a timer, which ends the cycle once the connect data has been
        // cleared.
        co_return;
    }
    auto alive = m_life.token();
    std::optional<QString> failure;
    try {
        std::int64_t timeout = kDefaultSessionTimeoutMinutes;
        if (m_connectData->config.data && m_connectData->config.data->sessionTimeoutMinutes)
            timeout = *m_connectData->config.data->sessionTimeoutMinutes;
        const std::int64_t threshold = renewalThresholdMinutes(timeout);
        const SystemTime thresholdTime = clock().now() - std::chrono::minutes(threshold);
        logI(QStringLiteral("_onSubscriptionTimerFire таймаутСессииМинут[") + QString::number(threshold) + QStringLiteral("] порогВремени[")
             + isoOrNull(thresholdTime) + QStringLiteral("] последнееОбновление[") + isoOrNull(m_lastSubscribe) + QLatin1Char(']'));
        // An age equal to the threshold still counts as fresh. With a threshold of 23 minutes and
        // a subscription at 12:00, a check at 12:23 sharp skips and one at 12:24 renews. With no
        // earlier subscription it renews at once.
        if (m_lastSubscribe && !(*m_lastSubscribe < thresholdTime)) {
            logI(QStringLiteral("_onSubscriptionTimerFire пропуск sendSubscribe: подписка еще актуальна"));
        } else {
            SubscribeOptions options;
            options.source = QStringLiteral("таймер");
            // The timer is armed at the end of this method for both the skipped and the renewed
            // case, so sendSubscribe need not do it.
            options.restartTimerOnSuccess = false;
            options.isShowDefaultErrors = false;
            co_await sendSubscribe(options);
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The service may have been destroyed while the request ran; the token is a local copy and can
    // still be asked.
    if (!alive)
        co_return;
    if (failure) {
        if (auto *h = health())
            h->markSubscribeError(*failure, QStringLiteral("исключение_колбэка_таймера"));
        logE(QStringLiteral("_onSubscriptionTimerFire завершился с ошибкой, включаем восстановление"), *failure);
        handleTimerError(*failure);
        co_return;
    }
    startSubscriptionTimer();
}

void ServiceTerminals::handleTimerError(const QString &error)
{
    const SystemTime now = clock().now();
    // Only the first failure of a series sets the start; later ones measure from it, so the limit
    // covers the whole outage.
    if (!m_recoveryStart)
        m_recoveryStart = now;
    const auto elapsed = std::chrono::duration_cast<std::chrono::minutes>(now - *m_recoveryStart);
    // Elapsed time is cut to whole minutes, so 59 minutes 59 seconds still counts as 59. With the
    // pause and limit named in the log texts, failures at 0, 5 and so on up to 55 minutes retry,
    // and one at 60 brings the alert.
    if (elapsed >= kRecoveryLimit) {
        logE(QStringLiteral("Ошибка _onSubscriptionTimerFire не устранена за [60] минут, показываем popup"));
        showRecoveryAlert(error);
        return;
    }
    if (m_timer)
        m_timer->cancel();
    logI(QStringLiteral("Восстановление _onSubscriptionTimerFire: повтор через [5] минут elapsedМинут[") + QString::number(elapsed.count())
         + QStringLiteral("] лимитМинут[60]"));
    startOneShot(kRetryInterval);
}

void ServiceTerminals::showRecoveryAlert(const QString &error)
{
    // At most one alert is open at a time; a further failure while it is shown adds nothing.
    if (m_errorPopup)
        return;
    Navigator *shown = m_links.navigator ? m_links.navigator() : nullptr;
    if (!shown || !shown->hasMountedView()) {
        logE(QStringLiteral("Не удалось показать popup: отсутствует контекст"));
        // With no view to show the alert on, the check is retried later; if it fails again past
        // the limit, it ends up here once more.
        startOneShot(kRetryInterval);
        return;
    }
    m_errorPopup = true;
    AlertRequest alert;
    alert.title = RequestTexts::errorUnknown();
    alert.buttonText = RequestTexts::alertRepeat();
    alert.isError = true;
    alert.debugMessage = error;
    alert.isCancelable = false;
    auto alive = m_life.token();
    // The lambda captures nothing and takes everything as parameters, because a coroutine's
    // parameters live in its frame while the closure is gone after this statement. The navigator
    // is passed by reference and must outlive the alert.
    detach([](ServiceTerminals *self, Navigator &nav, AlertRequest a, LifeToken live) -> QCoro::Task<void> {
        std::exception_ptr failure;
        QVariant result;
        try {
            result = co_await nav.showAlert(std::move(a));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!live)
            co_return;
        // Reset before rethrowing or firing, so that a later failure can open a new alert.
        self->m_errorPopup = false;
        if (failure)
            std::rethrow_exception(failure);
        // The only way out of the alert is its button: fire at once.
        co_await self->fire();
    }(this, *shown, alert, alive));
}

// Forgets the connection but keeps the terminal id, so the next connect presents the same display.
void ServiceTerminals::clear()
{
    setData(std::nullopt);
    if (m_timer)
        m_timer->cancel();
    endRecovery();
}

// Stops the timer and recovery but, unlike clear, leaves the connect data in memory and storage,
// ready for init to load on the next start.
void ServiceTerminals::onDispose()
{
    if (m_timer)
        m_timer->cancel();
    m_timer.reset();
    endRecovery();
    m_errorPopup = false;
}

} // namespace gs
