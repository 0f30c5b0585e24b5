// Live path on loopback: latency from a publish on the broker to the context
// being applied, and the rate of a burst of 10,000 messages with the memory
// before and after. Starts its own throwaway broker (bench_rig.h: ports).
#include "async.h"
#include "bench_rig.h"
#include "composition.h"
#include "logger/logger_setup.h"
#include "models/events.h"
#include "registry.h"
#include "services/service_app_context.h"
#include "services/service_connection_health.h"
#include "services/service_rabbit.h"
#include "tools/tools_event_bus.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <cstdio>

using namespace gs;

namespace {

const QString kDisplay = QStringLiteral("bench-display");
// Read from the environment once at program start, so the broker script, the service and the
// publisher all use the same port.
const int kPort = bench::brokerPort();

// The number becomes the order id, so messages with different numbers carry different contexts.
// The display and terminal ids equal the ones that main gives to ServiceRabbit through its links.
QByteArray message(int i)
{
    const Json data = {{"id", "t"}, {"terminal_id", kDisplay.toStdString()}, {"component_key", "virur-iziriv-idu"}, {"method", "gs_update_context"},
                       {"payload", {{"terminalId", "pos-1"}, {"orderOpened", true},
                                    {"order", {{"id", std::to_string(i)}, {"orderItems", {{{"primary", {{"name", "Борщ"}, {"cost", "350.00"}, {"amount", 1}}}}}}}}}}};
    return QByteArray::fromStdString(Json{{"method", "create_task"}, {"data", data}}.dump());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("GS_LOG_QUIET", "1");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString script = QStringLiteral(GS_SOURCE_DIR "/scripts/test-broker");
    // Blocks until the script returns. A script that cannot be started gives a negative code, so
    // it is caught here too.
    if (QProcess::execute(script, {QStringLiteral("start"), dir.filePath(QStringLiteral("broker")), QString::number(kPort)}) != 0) {
        std::fprintf(stderr, "bench_rabbit: broker did not start\n");
        return 1;
    }
    int status = 0;
    {
        // The enclosing block ends before the broker is stopped, so the service and all that it
        // holds are gone by then.
        auto &r = registry();
        r.registerSingleton<Clock>(std::make_shared<RealClock>());
        r.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
        r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(contextChangeAnnouncer()); });
        r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(diagnosticsLinks()); });
        registerLogger(false);
        ServiceRabbit rabbit;
        // Fixed ids stand in for a real pairing, so the bench needs no stored terminal.
        ServiceRabbit::Links links{.displayId = [] { return kDisplay; }, .pairedTerminalId = [] { return std::optional<QString>(QStringLiteral("pos-1")); }};
        rabbit.setLinks(withRegistryOutlets(std::move(links)));
        // Nothing is published until this wait returns. The values are user, password, virtual
        // host, host and port, and they match the publisher's own login below.
        gs::waitFor(rabbit.startListen({"guest", "guest", "/", "127.0.0.1", QString::number(kPort)}));

        amqp_connection_state_t conn = amqp_new_connection();
        amqp_socket_open(amqp_tcp_socket_new(conn), "127.0.0.1", kPort);
        // The heartbeat argument is 0, which turns heartbeats off; this connection is not serviced
        // while the bench waits for events.
        amqp_login(conn, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, "guest", "guest");
        amqp_channel_open(conn, 1);
        amqp_get_rpc_reply(conn);
        const QByteArray exchange = (kDisplay + QStringLiteral("-virur-iziriv-idu")).toUtf8();
        // The same name serves as exchange and routing key. The byte views point into the caller's
        // buffers without copying, so exchange must outlive this lambda.
        auto publish = [&](const QByteArray &body) {
            amqp_bytes_t b{size_t(body.size()), const_cast<char *>(body.constData())};
            amqp_basic_publish(conn, 1, amqp_cstring_bytes(exchange.constData()), amqp_cstring_bytes(exchange.constData()), 0, 0, nullptr, b);
        };

        int applied = 0;
        auto subscription = r.get<ToolsEventBus>().subscribe<EventAppContextChanged>([&applied](const EventAppContextChanged &) { ++applied; });

        // Latency, one message at a time.
        std::vector<double> latencies;
        QElapsedTimer clock;
        for (int i = 0; i < 500; ++i) {
            const int before = applied;
            // Built before the clock starts, so that making the JSON is not counted as latency.
            const QByteArray body = message(i);
            clock.start();
            publish(body);
            // Serves events until the counter moves. After 2 s the loop gives up and the message
            // still enters the list, with about 2,000 ms.
            while (applied == before && clock.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            latencies.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        std::sort(latencies.begin(), latencies.end());
        // Needs the sorted list. With 500 samples p = 0.99 picks index 495, and the min keeps p =
        // 1 inside the list.
        auto pct = [&latencies](double p) { return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))]; };
        std::printf("publish -> setContext latency over %zu messages: p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 5 ms)\n",
                    latencies.size(), pct(0.5), pct(0.99), latencies.back());

        // Bursts: the first one warms up the allocator and the caches; the
        // later ones show whether anything is kept per message.
        bench::pump(200);
        // Taken after the latency run has already used the path. The service lives in this
        // process, so the figure includes the bench's own publisher.
        const long rssBefore = bench::rssKb();
        for (int round = 0; round < 3; ++round) {
            const int start = applied;
            clock.start();
            // Ids run from 100000 in the first round and from 200000 in the second, so they repeat
            // neither each other nor the latency run. This loop serves no Qt events on its thread;
            // the next one does.
            for (int i = 0; i < 10000; ++i)
                publish(message(100000 * (round + 1) + i));
            while (applied - start < 10000 && clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Taken before the pause below, so that the extra 500 ms do not lower the rate. The
            // time includes building and publishing the messages.
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            bench::pump(500);
            std::printf("burst %d of 10000: %d applied in %.2f s (%.0f messages/s); RSS %ld kB before the first, %ld kB now\n", round + 1,
                        applied - start, seconds, double(applied - start) / seconds, rssBefore, bench::rssKb());
            // A short round marks the run as failed, but the remaining rounds and the teardown
            // still take place.
            if (applied - start < 10000)
                status = 1;
        }

        // Channel first, then connection, then the memory: each close call still needs the state
        // that the last one frees.
        amqp_channel_close(conn, 1, AMQP_REPLY_SUCCESS);
        amqp_connection_close(conn, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(conn);
        // The handler refers to a local counter, so it is detached before the service stops and
        // the registry is emptied.
        subscription->unsubscribe();
        gs::waitFor(rabbit.stopListen());
        r.reset();
    }
    // The broker outlives the script that started it, so it has to be stopped by name of its
    // folder, while that folder still exists.
    QProcess::execute(script, {QStringLiteral("stop"), dir.filePath(QStringLiteral("broker"))});
    return status;
}
