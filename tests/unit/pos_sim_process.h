#pragma once

// The simulated POS back end (tools/pos-sim) as a child process on a free
// loopback port, steered through its control endpoints.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace gs::test {

// A settings file for pos-sim or the display.
inline bool writeJsonFile(const QString &path, const nlohmann::ordered_json &json)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::fromStdString(json.dump(2)));
    return true;
}

// pos-sim's settings for a display that connects to the test broker as
// `brokerUser` and is played the cashier's scenarios with their pictures
// (from the checkout at `sourceDir`).
inline nlohmann::ordered_json simSettings(const std::string &sourceDir, int brokerPort, const std::string &brokerUser,
                                          const std::string &brokerPassword, const std::string &settingsPin)
{
    return {{"realm", "master"},
            {"clientId", "services-cli"},
            {"userName", "virur-iziriv-idu"},
            {"tokenTtlSeconds", 300},
            {"terminals",
             {{"broker", {{"host", "127.0.0.1"}, {"port", brokerPort}, {"user", brokerUser}, {"password", brokerPassword}, {"vhost", "/"}}},
              {"sessionTimeoutMinutes", 30},
              {"settingsPin", settingsPin},
              {"subscribeStatus", 3},
              {"scenario", sourceDir + "/tools/pos-sim/scenarios/demo.json"},
              {"images", sourceDir + "/tools/pos-sim/images"}}}};
}

// The display's deployment settings against pos-sim at `url`.
inline nlohmann::ordered_json displaySettings(const std::string &url, const std::string &password)
{
    return {{"componentKey", "virur-iziriv-idu"}, {"tokenServiceUrl", url},   {"authRealm", "master"},
            {"authClientId", "services-cli"},     {"authPassword", password}, {"payloadServiceUrl", url},
            {"terminalsServiceUrl", url},         {"defaultSettingsPin", "0000"}};
}

class PosSimProcess {
public:
    using Json = nlohmann::ordered_json;

    ~PosSimProcess() { stop(); }

    // The password goes through the environment, not the command line.
    bool start(const QString &password, const QStringList &arguments = {})
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POS_SIM_PASSWORD"), password);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(GS_POS_SIM), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray out;
        while (!out.contains('\n')) {
            if (!m_process.waitForReadyRead(10000))
                return false;
            out += m_process.readAllStandardOutput();
        }
        const QByteArray prefix = "pos-sim listening on http://127.0.0.1:";
        const int at = out.indexOf(prefix);
        if (at < 0)
            return false;
        m_port = out.mid(at + prefix.size()).trimmed().toInt();
        return m_port > 0;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    int port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_port); }

    Json stats() { return get("/__sim/stats"); }
    Json requests() { return stats()["requests"]; }
    int tokenRequests() { return stats()["tokenRequests"].get<int>(); }
    // Terminal connects since pos-sim started (a reset keeps the count).
    int connects() { return get("/__sim/terminals")["connects"].get<int>(); }
    void reset() { post("/__sim/reset"); }
    void expireTokens() { post("/__sim/expire-tokens"); }
    void failNext(int count, int status, const std::string &path) { post("/__sim/fail", Json{{"count", count}, {"status", status}, {"path", path}}); }
    void delay(int ms, const std::string &path) { post("/__sim/delay", Json{{"ms", ms}, {"path", path}}); }
    void addCodes(const Json &codes) { post("/__sim/codes", codes); }
    // The log server's push endpoint: what it was sent and how it answers.
    void lokiAnswer(int status, const std::string &body = {}) { post("/__sim/loki/answer", Json{{"status", status}, {"body", body}}); }
    Json lokiPushes() { return get("/__sim/loki/pushes")["pushes"]; }
    void lokiReset() { post("/__sim/loki/reset"); }
    // The configuration back end: the document it serves behind `secret`.
    void configBackEnd(const std::string &secret, const Json &document)
    {
        post("/__sim/config-backend", Json{{"secret", secret}, {"document", document}});
    }
    int configRequests() { return get("/__sim/config-backend").value("requests", 0); }

private:
    Json get(const char *path)
    {
        httplib::Client client("127.0.0.1", m_port);
        const auto res = client.Get(path);
        if (!res || res->status != 200)
            return Json();
        return Json::parse(res->body);
    }
    void post(const char *path, const Json &body = Json::object())
    {
        httplib::Client client("127.0.0.1", m_port);
        const auto res = client.Post(path, body.dump(), "application/json");
        QVERIFY2(res && res->status == 200, path);
    }

    QProcess m_process;
    int m_port = 0;
};

} // namespace gs::test
