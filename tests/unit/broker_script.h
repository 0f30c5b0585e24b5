#pragma once

// The throwaway test broker of the CTest fixture, as tests that break it on
// purpose reach it: its port and its control script.

#include <QProcess>
#include <QStringList>

namespace gs::test {

inline int brokerPort()
{
    return qEnvironmentVariableIntValue("GS_TEST_BROKER_PORT");
}
// Its "amqps" listener, with a certificate for 127.0.0.1 and localhost
// signed by the authority in brokerCaFile().
inline int brokerTlsPort()
{
    return brokerPort() + 1;
}
inline QString brokerCaFile()
{
    return qEnvironmentVariable("GS_TEST_BROKER_DIR") + QStringLiteral("/tls/ca.pem");
}
// An authority that signed nothing the broker shows.
inline QString otherCaFile()
{
    return qEnvironmentVariable("GS_TEST_BROKER_DIR") + QStringLiteral("/tls/other-ca.pem");
}

// Runs `scripts/test-broker COMMAND DIR [PORT] EXTRA…`; whether it succeeded.
inline bool brokerScript(const QString &command, const QStringList &extra = {})
{
    QStringList args{command, qEnvironmentVariable("GS_TEST_BROKER_DIR")};
    if (command == QLatin1String("start"))
        args << QString::number(brokerPort()) << QStringLiteral("--tls");
    args << extra;
    return QProcess::execute(qEnvironmentVariable("GS_TEST_BROKER_SCRIPT"), args) == 0;
}

} // namespace gs::test
