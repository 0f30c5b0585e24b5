#pragma once

// A real HTTP server on loopback for client tests, run on its own thread.

#include <httplib.h>

#include <QByteArray>
#include <QString>
#include <mutex>
#include <thread>
#include <vector>

namespace gs::test {

class HttpTestServer {
public:
    httplib::Server server;

    HttpTestServer() = default;
    ~HttpTestServer() { stop(); }

    void start()
    {
        // Short keep-alive so that stopping does not wait on idle connections.
        server.set_keep_alive_timeout(1);
        m_port = server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop()
    {
        server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    int port() const { return m_port; }
    QString url(const QString &path = {}) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

    // A recording route: every body posted to `path` is kept, answered "{}".
    void recordPosts(const std::string &path)
    {
        server.Post(path, [this](const httplib::Request &req, httplib::Response &res) {
            record(req.body);
            res.set_content("{}", "application/json");
        });
    }

    // Bodies received on recording routes, in order.
    void record(const std::string &body)
    {
        std::lock_guard lock(m_mutex);
        m_bodies.push_back(QByteArray::fromStdString(body));
    }
    std::vector<QByteArray> bodies()
    {
        std::lock_guard lock(m_mutex);
        return m_bodies;
    }

private:
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<QByteArray> m_bodies;
};

} // namespace gs::test
