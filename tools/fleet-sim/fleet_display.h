#pragma once

// One display's live core without its views: the pairing answer from the
// terminals service, the display's own broker listener (exchange, private
// queue, acceptance rules, recovery and resync) and the context it shows.

#include "services/service_rabbit.h"
#include "utils/life_guard.h"

#include <QNetworkAccessManager>
#include <QCoro/QCoroTask>
#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace fleet {

using Json = nlohmann::ordered_json;
using Steady = std::chrono::steady_clock;

// The terminals service of pos-sim, as every display reaches it.
class Backend {
public:
    Backend(QUrl base, QString componentKey) : m_base(std::move(base)), m_componentKey(std::move(componentKey)) {}

    QCoro::Task<void> signIn(QString realm, QString clientId, QString user, QString password);
    // Throws std::runtime_error with the status and body on anything but 2xx.
    QCoro::Task<Json> send(QByteArray verb, QString path, Json body);
    const QString &componentKey() const { return m_componentKey; }
    int inFlight() const { return m_inFlight; }

private:
    QNetworkAccessManager m_nam;
    QUrl m_base;
    QString m_componentKey;
    QByteArray m_token;
    int m_inFlight = 0;
};

// What every display adds to the fleet's figures.
struct Tally {
    // Publish -> applied, in microseconds, for contexts the broker delivered.
    std::vector<qint64> latencies;
    bool recordLatency = false;
    long long resyncs = 0;
    // Catch-up requests as the displays asked them, per Unix second (the
    // back end may see them later: this process has few connections to it).
    std::map<long long, int> resyncsAsked;
    long long resyncFailures = 0;
    long long startFailures = 0;
};

class FleetDisplay {
public:
    // `herd`: no spread of reconnects and catch-up requests, to measure what it saves.
    FleetDisplay(int index, const QString &run, Backend &backend, Tally &tally, bool herd = false);
    ~FleetDisplay();
    // Every display speaks TLS to the broker, verified against `caFile`
    // (empty: the link follows the port, as a display's does by default).
    static void setBrokerAuthorities(const QString &caFile);

    // Connects as the display does on start: the pairing answer, then the
    // broker listener, then one subscribe so the POS knows the pairing.
    QCoro::Task<void> start();
    bool consuming() const { return m_rabbit.isConnected(); }
    bool subscribed() const { return m_subscribed; }
    // The sequence number of the order shown (the POS numbers its contexts).
    long long shownSeq() const { return m_shownSeq; }
    // When the broker last delivered a context this display applied.
    Steady::time_point lastDelivered() const { return m_lastDelivered; }
    const QString &displayId() const { return m_displayId; }
    QString queue() const { return m_rabbit.queueName(); }
    int resyncs() const { return m_resyncs; }

private:
    void show(const gs::AppContext &context);
    QCoro::Task<void> subscribe(bool resync);

    QString m_displayId;
    QString m_posTerminalId;
    Backend &m_backend;
    Tally &m_tally;
    gs::ServiceRabbit m_rabbit;
    long long m_shownSeq = 0;
    int m_resyncs = 0;
    bool m_subscribed = false;
    Steady::time_point m_lastDelivered{};
    gs::LifeGuard m_life;
};

} // namespace fleet
