// The display as the kiosk's service manager runs it: readiness and watchdog
// pings on the notification socket, and safe mode after crashed starts.
#include "display_process.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The service manager's end of NOTIFY_SOCKET: a datagram socket whose
// messages the test reads without ever blocking.
class NotifySocket {
public:
    explicit NotifySocket(const QString &path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (m_fd < 0 || size_t(name.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, name.constData(), name.size());
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    }
    ~NotifySocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isBound() const { return m_bound; }

    // Reads what has arrived; each message may carry several lines.
    void drain()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            if (n < 0)
                return;
            for (const QByteArray &line : QByteArray(buffer, int(n)).split('\n'))
                if (!line.isEmpty())
                    m_lines << line;
        }
    }
    int count(const QByteArray &line)
    {
        drain();
        return int(m_lines.count(line));
    }
    void forget()
    {
        drain();
        m_lines.clear();
    }

private:
    QString m_path;
    int m_fd = -1;
    bool m_bound = false;
    QList<QByteArray> m_lines;
};

const QString kSettings = QStringLiteral(GS_SOURCE_DIR "/config/demo.json");

// The process is stopped (state T in /proc): it can send nothing more.
bool isStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int end = text.lastIndexOf(')');
    return end > 0 && text.mid(end + 2, 1) == "T";
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

} // namespace

class TstKioskSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // READY=1 once drawn, pings while the UI thread turns, none while the
    // process is stopped, pings again once it goes on.
    void watchdogPingsFollowTheEventLoop()
    {
        QTemporaryDir home;
        NotifySocket socket(home.filePath(QStringLiteral("notify")));
        QVERIFY(socket.isBound());
        QProcessEnvironment env;
        env.insert(QStringLiteral("NOTIFY_SOCKET"), home.filePath(QStringLiteral("notify")));
        // A ping every half second.
        env.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("1000000"));
        gs::test::DisplayProcess display;
        QVERIFY(display.start(home, kSettings, QStringLiteral("T-kiosk"), {}, env));
        const auto pid = pid_t(display.process().processId());

        QTRY_COMPARE_WITH_TIMEOUT(socket.count("READY=1"), 1, 60000);
        // The display, not the compositor that started it, takes the stop's SIGTERM.
        QCOMPARE(socket.count("MAINPID=" + QByteArray::number(pid)), 1);
        QTRY_VERIFY_WITH_TIMEOUT(socket.count("WATCHDOG=1") >= 3, 60000);

        ::kill(pid, SIGSTOP);
        QTRY_VERIFY_WITH_TIMEOUT(isStopped(pid), 20000);
        // Whatever was sent before the stop has arrived by now.
        socket.forget();
        // Four ping intervals and more: a running display would have sent pings.
        QTest::qWait(2500);
        QCOMPARE(socket.count("WATCHDOG=1"), 0);

        ::kill(pid, SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(socket.count("WATCHDOG=1") >= 2, 60000);
        QCOMPARE(socket.count("READY=1"), 0);

        QVERIFY(display.stop());
        QCOMPARE(socket.count("STOPPING=1"), 1);
    }

    // Five starts that never got over: the next one does not connect with
    // its pairing but asks for a code, telling why; a clean stop ends the run
    // of crashes.
    void safeModeAfterCrashedStarts()
    {
        QTemporaryDir home;
        const QString count = home.filePath(QStringLiteral("data/GuestScreen/guest-screen/start/start_count"));
        // Each start crashes right after drawing: killed, as a crash ends it.
        for (int start = 1; start <= 5; ++start) {
            gs::test::DisplayProcess display;
            QVERIFY(display.start(home, kSettings, QStringLiteral("T-kiosk")));
            QTRY_VERIFY_WITH_TIMEOUT(display.log().contains("[App.instanceApp] root view shown"), 30000);
            QCOMPARE(display.count("Safe mode"), 0);
            display.process().kill();
            QVERIFY(display.process().waitForFinished(20000));
            QCOMPARE(readFile(count), QByteArray::number(start));
        }

        gs::test::DisplayProcess display;
        QVERIFY(display.start(home, kSettings, QStringLiteral("T-kiosk")));
        QTRY_VERIFY_WITH_TIMEOUT(display.log().contains("Safe mode: 5 starts in a row did not finish"), 60000);
        QVERIFY(display.stop());
        // No request with the pairing it holds.
        QVERIFY2(!display.log().contains("Failed get new token"), display.log().constData());
        QCOMPARE(readFile(count), QByteArray("0"));
    }
};

QTEST_GUILESS_MAIN(TstKioskSession)
#include "tst_kiosk_session.moc"
