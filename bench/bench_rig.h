#pragma once

// What the live benchmarks share: a throwaway broker and pos-sim on their own
// ports, a publisher that plays the POS plug-in, figures from samples, and
// the memory and CPU of a process as the kernel counts them.
//
// Ports are deployment settings of the bench run, never fixed here alone:
// GS_BENCH_BROKER_PORT (default 25690) and GS_BENCH_SIM_PORT (default 18490),
// so that two checkouts on one machine can bench side by side.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace bench {

using Json = nlohmann::ordered_json;

inline int envPort(const char *name, int fallback)
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue(name, &ok);
    return ok && port > 0 ? port : fallback;
}

inline int brokerPort()
{
    return envPort("GS_BENCH_BROKER_PORT", 25690);
}

inline int simPort()
{
    return envPort("GS_BENCH_SIM_PORT", 18490);
}

inline QString simUrl()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(simPort());
}

// p in [0, 1] of sorted samples (nearest rank).
inline double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = std::size_t(std::max(0.0, std::ceil(p * double(samples.size())) - 1));
    return samples[std::min(rank, samples.size() - 1)];
}

// Resident memory in kB of a process (0: this one).
inline long rssKb(qint64 pid = 0)
{
    QFile f(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// User plus system CPU time of a process in seconds.
inline double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The command name may hold spaces; the fields after it are fixed.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

inline void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Waits for `done`, serving events; false on time-out.
template<class Done>
bool waitUntil(Done done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// Blocking GET/POST to pos-sim's control endpoints, serving events meanwhile.
inline std::optional<Json> simCall(const QString &path, const std::optional<Json> &body = std::nullopt)
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager(qApp);
    QNetworkRequest request(QUrl(simUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = body ? manager->post(request, QByteArray::fromStdString(body->dump())) : manager->get(request);
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    const QByteArray data = reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    if (!ok)
        return std::nullopt;
    Json json = Json::parse(data.toStdString(), nullptr, false);
    return json.is_discarded() ? std::optional<Json>(Json()) : std::optional<Json>(json);
}

// The throwaway broker and pos-sim, stopped when this goes.
class BackEnd {
public:
    // `imagesDir`: what pos-sim serves under /images/ (default: its own).
    bool start(const QString &imagesDir = {})
    {
        m_script = QStringLiteral(GS_SOURCE_DIR "/scripts/test-broker");
        m_brokerDir = m_dir.filePath(QStringLiteral("broker"));
        if (QProcess::execute(m_script, {QStringLiteral("start"), m_brokerDir, QString::number(brokerPort())}) != 0) {
            std::fprintf(stderr, "bench: the broker did not start on port %d\n", brokerPort());
            return false;
        }
        m_brokerUp = true;
        QFile demo(QStringLiteral(GS_SOURCE_DIR "/config/pos-sim-demo.json"));
        if (!demo.open(QIODevice::ReadOnly))
            return false;
        Json config = Json::parse(demo.readAll().toStdString());
        config["port"] = simPort();
        config["terminals"]["broker"]["port"] = brokerPort();
        config["terminals"]["scenario"] = GS_SOURCE_DIR "/tools/pos-sim/scenarios/demo.json";
        config["terminals"]["images"] = imagesDir.isEmpty() ? std::string(GS_SOURCE_DIR "/tools/pos-sim/images") : imagesDir.toStdString();
        const QString configPath = m_dir.filePath(QStringLiteral("pos-sim.json"));
        QFile out(configPath);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(QByteArray::fromStdString(config.dump(2)));
        out.close();
        m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_sim.setStandardOutputFile(QProcess::nullDevice());
        m_sim.start(QStringLiteral(GS_BINARY_DIR "/bin/pos-sim"), {QStringLiteral("--config"), configPath});
        if (!m_sim.waitForStarted(5000))
            return false;
        return waitUntil([] { return simCall(QStringLiteral("/__sim/terminals")).has_value(); }, 10000);
    }

    // Settings of the display for this back end (the demo's, on the bench ports).
    QByteArray displaySettings() const
    {
        QFile demo(QStringLiteral(GS_SOURCE_DIR "/config/demo.json"));
        if (!demo.open(QIODevice::ReadOnly))
            return {};
        Json settings = Json::parse(demo.readAll().toStdString());
        for (const char *key : {"tokenServiceUrl", "payloadServiceUrl", "terminalsServiceUrl"})
            settings[key] = simUrl().toStdString();
        return QByteArray::fromStdString(settings.dump(2));
    }

    // The command-line pairing payload of pos-sim's demo terminal.
    static QString pairingPayload()
    {
        return QStringLiteral(
            R"({"connection":{"terminal_id":"demo-terminal-1","component_name":"pos-plugin"},"terminal_info":{"terminal":{"id":"demo-terminal-1","name":"Касса 1"},"terminal_group":{"id":"demo-group-1","name":"Основной зал"},"restaurant":{"name":"Демо-ресторан","company_name":"ООО «Демо»","address":"ул. Примерная, 1"}}})");
    }

    QString folder() const { return m_dir.path(); }

    ~BackEnd()
    {
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.terminate();
            if (!m_sim.waitForFinished(5000))
                m_sim.kill();
        }
        if (m_brokerUp)
            QProcess::execute(m_script, {QStringLiteral("stop"), m_brokerDir});
    }

private:
    QTemporaryDir m_dir;
    QString m_script;
    QString m_brokerDir;
    bool m_brokerUp = false;
    QProcess m_sim;
};

// Plays the POS plug-in: publishes envelopes onto the display's exchange,
// as pos-sim does, from its own connection.
class Publisher {
public:
    ~Publisher()
    {
        if (m_conn) {
            if (m_channel > 0)
                amqp_channel_close(m_conn, m_channel, AMQP_REPLY_SUCCESS);
            amqp_connection_close(m_conn, AMQP_REPLY_SUCCESS);
            amqp_destroy_connection(m_conn);
        }
    }

    // The display declares its exchange once it listens; until then a
    // passive declare fails and the broker closes that channel, so each try
    // takes a channel of its own.
    bool open(const std::string &exchange)
    {
        m_exchange = exchange;
        m_conn = amqp_new_connection();
        if (amqp_socket_open(amqp_tcp_socket_new(m_conn), "127.0.0.1", brokerPort()) != AMQP_STATUS_OK)
            return false;
        if (amqp_login(m_conn, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, "guest", "guest").reply_type != AMQP_RESPONSE_NORMAL)
            return false;
        return waitUntil([this] {
            ++m_channel;
            amqp_channel_open(m_conn, m_channel);
            if (amqp_get_rpc_reply(m_conn).reply_type != AMQP_RESPONSE_NORMAL)
                return false;
            amqp_exchange_declare(m_conn, m_channel, amqp_cstring_bytes(m_exchange.c_str()), amqp_cstring_bytes("direct"), 1, 0, 0, 0,
                                  amqp_empty_table);
            if (amqp_get_rpc_reply(m_conn).reply_type == AMQP_RESPONSE_NORMAL)
                return true;
            QThread::msleep(100);
            return false;
        }, 30000);
    }

    void publish(const QByteArray &body)
    {
        const amqp_bytes_t bytes{std::size_t(body.size()), const_cast<char *>(body.constData())};
        amqp_basic_publish(m_conn, m_channel, amqp_cstring_bytes(m_exchange.c_str()), amqp_cstring_bytes(m_exchange.c_str()), 0, 0, nullptr,
                           bytes);
    }

private:
    amqp_connection_state_t m_conn = nullptr;
    amqp_channel_t m_channel = 0;
    std::string m_exchange;
};

// A context as the POS sends it: an order of `lines` lines whose quantities
// and costs change with `step`, numbered `step`.
inline Json orderContext(const std::string &posTerminal, int lines, int step)
{
    Json items = Json::array();
    for (int i = 0; i < lines; ++i) {
        const int quantity = 1 + (i + step) % 3;
        items.push_back({{"itemType", 1},
                         {"primary",
                          {{"name", "Блюдо " + std::to_string(i + 1)},
                           {"quantity", quantity},
                           {"price", "249.90"},
                           {"cost", std::to_string(249 * quantity) + ".90"},
                           {"modifiers", Json::array()}}},
                         {"modifiers", Json::array()}});
    }
    return {{"terminalId", posTerminal},
            {"currentPosScreen", "OrderScreen"},
            {"orderOpened", true},
            {"order", {{"orderItems", items}, {"id", "bench-order"}, {"number", std::to_string(step)}, {"status", "New"}}}};
}

// The broker envelope of a context for the display `displayId`.
inline QByteArray envelope(const std::string &displayId, const Json &context)
{
    const Json data = {{"id", "bench-task"},
                       {"terminal_id", displayId},
                       {"component_key", "virur-iziriv-idu"},
                       {"relative_expiration", 60},
                       {"method", "gs_update_context"},
                       {"payload", context}};
    return QByteArray::fromStdString(Json{{"method", "create_task"}, {"data", data}}.dump());
}

// The real display (bin/guest-screen) as its own process: offscreen, its
// preferences in a folder of the bench's, paired from the command line with
// pos-sim's demo terminal. It tells the service manager's socket when its
// first frame is up ("READY=1") and when the guest first sees a context
// ("STATUS=..."); here that socket is the bench's, and each line's arrival is
// timed on the monotonic clock that also timed the process's start.
class DisplayProcess {
public:
    explicit DisplayProcess(const QString &home) : m_home(home) {}
    ~DisplayProcess() { stop(); }

    bool start(const QByteArray &settings)
    {
        const QString settingsPath = m_home + QStringLiteral("/settings.json");
        QFile file(settingsPath);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(settings);
        file.close();
        m_socketPath = m_home + QStringLiteral("/notify.sock");
        ::unlink(QFile::encodeName(m_socketPath).constData());
        m_socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_socketPath);
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return false;
        m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readStates(); });

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), env.value(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")));
        env.insert(QStringLiteral("NOTIFY_SOCKET"), m_socketPath);
        env.insert(QStringLiteral("GS_LOG_QUIET"), QStringLiteral("1"));
        env.remove(QStringLiteral("WATCHDOG_USEC"));
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(m_home + QStringLiteral("/display.log"), QIODevice::Append);
        m_clock.start();
        // GS_BENCH_WRAP runs the display under a profiler, e.g.
        // "heaptrack -o /tmp/idle" or "perf record -g -o /tmp/idle.data --".
        QStringList command = QProcess::splitCommand(qEnvironmentVariable("GS_BENCH_WRAP"));
        command << QStringLiteral(GS_BINARY_DIR "/bin/guest-screen") << QStringLiteral("--settings") << settingsPath
                << BackEnd::pairingPayload();
        const QString program = command.takeFirst();
        m_process.start(program, command);
        return m_process.waitForStarted(5000);
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Milliseconds from the start to the first frame and to the first context
    // on screen; negative until they came.
    double readyMs() const { return m_readyMs; }
    double contextShownMs() const { return m_contextMs; }

    // SIGTERM, as the service manager stops it: a clean exit.
    bool stop()
    {
        bool clean = true;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(2000);
                clean = false;
            }
            clean = clean && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        }
        m_notifier.reset();
        if (m_socket >= 0) {
            ::close(m_socket);
            m_socket = -1;
            ::unlink(QFile::encodeName(m_socketPath).constData());
        }
        return clean;
    }

private:
    void readStates()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            const double ms = double(m_clock.nsecsElapsed()) / 1e6;
            for (const QByteArray &line : QByteArray(buffer, qsizetype(n)).split('\n')) {
                if (line == "READY=1" && m_readyMs < 0)
                    m_readyMs = ms;
                else if (line.startsWith("STATUS=") && m_contextMs < 0)
                    m_contextMs = ms;
            }
        }
    }

    QString m_home;
    QString m_socketPath;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QProcess m_process;
    QElapsedTimer m_clock;
    double m_readyMs = -1;
    double m_contextMs = -1;
};

// The real display in a folder of its own, paired with pos-sim's terminal,
// and a publisher on its exchange; `displayId` and `posTerminal` are the
// terminals pos-sim paired.
struct LiveDisplay {
    QTemporaryDir home;
    DisplayProcess display{home.path()};
    Publisher publisher;
    std::string displayId;
    std::string posTerminal;

    // Starts the display against `backEnd`, waits until it shows its first
    // context and opens the publisher. False, with why on stderr after
    // `bench`, where a step failed; the display's log is then kept.
    bool bringUp(const char *bench, BackEnd &backEnd)
    {
        if (!display.start(backEnd.displaySettings()) ||
            !waitUntil([&] { return display.contextShownMs() >= 0 || !display.running(); }, 30000) || !display.running()) {
            std::fprintf(stderr, "%s: the display did not come up (see %s/display.log)\n", bench, qPrintable(home.path()));
            home.setAutoRemove(false);
            return false;
        }
        if (const auto state = simCall(QStringLiteral("/__sim/terminals"))) {
            displayId = state->value("display_id", std::string());
            posTerminal = state->value("pos_terminal_id", std::string());
        }
        if (displayId.empty() || !publisher.open(displayId + "-virur-iziriv-idu")) {
            std::fprintf(stderr, "%s: the display did not subscribe\n", bench);
            return false;
        }
        return true;
    }
};

} // namespace bench
