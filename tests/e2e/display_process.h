#pragma once

// The display as a separate process, started as a restaurant starts it:
// paired from the command line, in a home folder of the test's own.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace gs::test {

// How many times longer waits may take: sanitizer builds run several times
// slower (GS_TEST_SLOWDOWN, set by the build), and their memory figures say
// nothing about the display's own.
inline int slowdown()
{
    const int factor = qEnvironmentVariableIntValue("GS_TEST_SLOWDOWN");
    return factor > 0 ? factor : 1;
}

inline QString payloadJson(const QString &terminalId)
{
    return QStringLiteral(R"({"connection":{"terminal_id":")") + terminalId
        + QStringLiteral(R"(","component_name":"pos-plugin"},"terminal_info":{"terminal":{"id":")") + terminalId
        + QStringLiteral(R"(","name":"Касса"},"terminal_group":{"id":"g","name":"Зал"},)"
                         R"("restaurant":{"name":"Ресторан","company_name":"ООО","address":"ул. 1"}}})");
}

// The display's standard error, read as it comes.
class DisplayProcess {
public:
    ~DisplayProcess() { stop(); }

    // Paired with `terminalId` from the command line; `extra` options go
    // before the payload and `extraEnv` over the environment.
    bool start(const QTemporaryDir &home, const QString &settings, const QString &terminalId, const QStringList &extra = {},
               const QProcessEnvironment &extraEnv = {})
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.remove(QStringLiteral("GUEST_SCREEN_SETTINGS"));
        for (const QString &key : extraEnv.keys())
            env.insert(key, extraEnv.value(key));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(GS_BINARY),
                        QStringList{QStringLiteral("--settings"), settings, QStringLiteral("--windowed")} + extra + QStringList{payloadJson(terminalId)});
        return m_process.waitForStarted(10000);
    }

    // The log so far.
    const QByteArray &log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }
    int count(const QByteArray &text) { return int(log().count(text)); }
    QProcess &process() { return m_process; }
    // Lines of the log that hold `text`, in order.
    QList<QByteArray> lines(const QByteArray &text)
    {
        QList<QByteArray> found;
        for (const QByteArray &line : log().split('\n'))
            if (line.contains(text))
                found << line;
        return found;
    }

    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        const bool finished = m_process.waitForFinished(20000);
        log();
        if (!finished)
            m_process.kill();
        return finished && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QByteArray m_log;
};

} // namespace gs::test
