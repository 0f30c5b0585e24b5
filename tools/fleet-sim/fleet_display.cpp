/*
 * Signs in to the back end over HTTP, then runs simulated displays that each pair, listen on the
 * broker and subscribe to a POS terminal. A sign-in stores the token that later requests carry, so
 * it comes before any display starts. Contexts reach a display by two paths, the broker link and
 * the answer to a subscribe, and both end in the same sequence number. The displays share one back
 * end and one tally by reference, so both must outlive them. Coroutines here hold a life token and
 * test it after each wait before touching the object again.
 */
#include "fleet_display.h"

#include "async.h"
#include "models/app_context.h"
#include "models/rabbit.h"
#include "models/rabbit_mq_config.h"
#include "utils/clock.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QNetworkReply>
#include <QUrlQuery>
#include <stdexcept>

namespace fleet {

namespace {

// Sets no time limit of its own; both callers put a 30 second transfer timeout on the request,
// which ends the wait when the server stalls.
QCoro::Task<QByteArray> finished(QNetworkReply *reply)
{
    // Deletion is left to the event loop, because this coroutine may be resumed from inside one of
    // the reply's own signals. The owner also covers the throw below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    // Without an HTTP answer the attribute is empty and the status becomes 0, which fails the
    // range test and selects the network error text instead of the body.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status < 200 || status > 299)
        throw std::runtime_error(QStringLiteral("%1 %2: %3 %4")
                                     .arg(reply->operation() == QNetworkAccessManager::PostOperation ? QStringLiteral("POST") : QStringLiteral("request"),
                                          reply->url().path())
                                     .arg(status)
                                     .arg(status ? QString::fromUtf8(body.left(200)) : reply->errorString())
                                     .toStdString());
    co_return body;
}

} // namespace

QCoro::Task<void> Backend::signIn(QString realm, QString clientId, QString user, QString password)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("password"));
    form.addQueryItem(QStringLiteral("client_id"), clientId);
    form.addQueryItem(QStringLiteral("username"), user);
    form.addQueryItem(QStringLiteral("password"), password);
    // The leading slash makes the path replace whatever path the base address has.
    QNetworkRequest request(m_base.resolved(QUrl(QStringLiteral("/realms/%1/protocol/openid-connect/token").arg(realm))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(30000);
    // Named: GCC 12 may destroy temporaries of a co_await expression twice.
    auto posting = finished(m_nam.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    const QByteArray body = co_await posting;
    // With exceptions off, malformed JSON gives a discarded value, which the object test below
    // rejects.
    const Json answer = Json::parse(body.toStdString(), nullptr, false);
    if (!answer.is_object() || !answer.contains("access_token"))
        throw std::runtime_error("the token answer has no access_token");
    m_token = QByteArray::fromStdString(answer["access_token"].get<std::string>());
}

// Any 2xx answer returns normally, even one whose body is not JSON; callers then get a discarded
// value and must test it.
QCoro::Task<Json> Backend::send(QByteArray verb, QString path, Json body)
{
    QNetworkRequest request(m_base.resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!m_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token);
    request.setTransferTimeout(30000);
    ++m_inFlight;
    // Counts down when the coroutine frame goes, so a request that throws is also taken off the
    // count.
    struct Done {
        int &count;
        ~Done() { --count; }
    } done{m_inFlight};
    auto sending = finished(m_nam.sendCustomRequest(request, verb, QByteArray::fromStdString(body.dump())));
    const QByteArray answer = co_await sending;
    co_return Json::parse(answer.toStdString(), nullptr, false);
}

namespace {
QString &brokerAuthorities()
{
    static QString file;
    return file;
}
} // namespace

// Call this before creating displays: the constructor decides on TLS by whether the path is empty
// at that moment.
void FleetDisplay::setBrokerAuthorities(const QString &caFile)
{
    brokerAuthorities() = caFile;
}

// The links capture this object's address, so a display must not be moved or copied once built.
FleetDisplay::FleetDisplay(int index, const QString &run, Backend &backend, Tally &tally, bool herd)
    : m_displayId(QStringLiteral("fleet-%1-%2").arg(run).arg(index)), m_posTerminalId(QStringLiteral("fleet-pos-%1-%2").arg(run).arg(index)),
      m_backend(backend), m_tally(tally)
{
    gs::ServiceRabbit::Links links;
    links.displayId = [this] { return m_displayId; };
    links.pairedTerminalId = [this] { return std::optional<QString>(m_posTerminalId); };
    links.componentKey = [&backend] { return backend.componentKey(); };
    links.applyContext = [this](const gs::AppContext &context) {
        m_lastDelivered = Steady::now();
        if (m_tally.recordLatency) {
            // The message's own creation time is the start of the measurement, so publisher and
            // simulator clocks must agree for it to mean anything.
            if (const auto created = m_rabbit.lastCreatedAt())
                m_tally.latencies.push_back((gs::toMessageTime(gs::clock().now()) - *created).count());
        }
        show(context);
    };
    links.resync = [this] { gs::detach(subscribe(true)); };
    if (!brokerAuthorities().isEmpty()) {
        links.brokerTls = [] { return gs::BrokerTlsMode::on; };
        links.trustedCaFile = [] { return brokerAuthorities(); };
    }
    m_rabbit.setLinks(std::move(links));
    if (herd) {
        m_rabbit.setResyncSpread(gs::Millis(0));
        m_rabbit.setReconnectJitter(0);
    }
}

FleetDisplay::~FleetDisplay()
{
    // Ending the life comes first, so coroutines resumed during or after the disposal find their
    // token dead and stop.
    m_life.end();
    m_rabbit.onDispose();
}

void FleetDisplay::show(const gs::AppContext &context)
{
    // A context without an order number leaves the last one standing.
    if (context.order && context.order->number)
        m_shownSeq = context.order->number->toLongLong();
}

QCoro::Task<void> FleetDisplay::start()
{
    auto alive = m_life.token();
    // Encoding keeps the key a single path segment: a slash in it becomes %2F.
    const QString key = QString::fromUtf8(QUrl::toPercentEncoding(m_backend.componentKey()));
    try {
        Json body = Json::object();
        body["attributes"] = Json::array();
        auto connecting = m_backend.send(QByteArrayLiteral("PUT"), QStringLiteral("/api/v1/terminals/%1/components/%2/connect").arg(m_displayId, key),
                                         std::move(body));
        const Json answer = co_await connecting;
        if (!alive)
            co_return;
        if (!answer.is_object() || !answer.contains("rabbit_mq_config"))
            throw std::runtime_error("the connect answer has no rabbit_mq_config");
        const gs::RabbitMQConfig credentials = gs::RabbitMQConfig::fromJson(answer["rabbit_mq_config"]);
        auto listening = m_rabbit.startListen(credentials);
        co_await listening;
        if (!alive)
            co_return;
        auto subscribing = subscribe(false);
        co_await subscribing;
    } catch (...) {
        if (alive)
            ++m_tally.startFailures;
    }
}

// Failures stay inside this method. Only a resync's failure is counted; a failed first subscribe
// shows as a display that never becomes subscribed.
QCoro::Task<void> FleetDisplay::subscribe(bool resync)
{
    auto alive = m_life.token();
    const QString key = QString::fromUtf8(QUrl::toPercentEncoding(m_backend.componentKey()));
    if (resync) {
        ++m_tally.resyncs;
        ++m_tally.resyncsAsked[QDateTime::currentSecsSinceEpoch()];
        ++m_resyncs;
    }
    try {
        Json body = Json::object();
        body["method"] = "guest_screen_subscribe";
        body["payload"]["terminal_id"] = m_displayId.toStdString();
        auto sending = m_backend.send(QByteArrayLiteral("POST"), QStringLiteral("/api/v1/terminals/%1/components/%2/tasks").arg(m_posTerminalId, key),
                                      std::move(body));
        const Json answer = co_await sending;
        if (!alive)
            co_return;
        // Any 2xx answer counts as subscribed, before its content is looked at. The delivery time
        // is not touched here, since this answer did not come through the broker.
        m_subscribed = true;
        // As the display does: a successful subscribe's result is the context shown.
        if (answer.value("status", 0) == 3 && answer.contains("result") && answer["result"].is_object())
            show(gs::AppContext::fromJson(answer["result"]));
    } catch (...) {
        if (alive && resync)
            ++m_tally.resyncFailures;
    }
}

} // namespace fleet
