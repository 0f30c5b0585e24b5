// How the display's links are secured: TLS to the broker by setting and
// port, no credential over plain HTTP beyond this machine, and the extra
// authorities both links trust.
#include "config/deployment_settings.h"
#include "config/link_security.h"
#include "services/amqp_tls.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace gs;

namespace {

// Builds settings from JSON text as if read from a file called test.json, so each row needs to
// spell out only the keys it is about.
DeploymentSettings settingsOf(const QByteArray &json)
{
    return DeploymentSettings::fromJson(json, QStringLiteral("test.json"));
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. QFETCH looks
// columns up by name and type, so a renamed or retyped column has to change in both places.
class TstLinkSecurity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With "auto" the port decides: 5671 means TLS, while 5672 and 25681 do not. "on" and "off"
    // win over the port, as the last two rows show by pairing each with the port that would
    // suggest the opposite.
    void brokerTls_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("tls");
        QTest::newRow("auto on the amqps port") << "auto" << 5671 << true;
        QTest::newRow("auto on the clear port") << "auto" << 5672 << false;
        QTest::newRow("auto elsewhere") << "auto" << 25681 << false;
        QTest::newRow("on, any port") << "on" << 5672 << true;
        QTest::newRow("off, even on 5671") << "off" << 5671 << false;
    }

    void brokerTls()
    {
        QFETCH(QString, setting);
        QFETCH(int, port);
        QFETCH(bool, tls);
        const auto mode = brokerTlsModeOf(setting);
        // An unknown word yields no mode, so this has to hold before the mode is dereferenced
        // below.
        QVERIFY(mode);
        QCOMPARE(brokerUsesTls(*mode, port), tls);
    }

    // Each row is a setting that must stop the start, with the part of the message that tells the
    // installer which key is wrong and why.
    void settingsRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("brokerTls yes") << QByteArray("{\"brokerTls\":\"yes\"}") << "key \"brokerTls\": must be auto, on or off";
        // The flag is written as text, and only the words true and false are accepted, so "1" is
        // refused instead of being read as true.
        QTest::newRow("allowInsecureHttp 1") << QByteArray("{\"allowInsecureHttp\":\"1\"}") << "key \"allowInsecureHttp\": must be true or false";
        QTest::newRow("token service in clear")
            << QByteArray("{\"tokenServiceUrl\":\"http://auth.example.com\"}") << "key \"tokenServiceUrl\": plain http:// to auth.example.com";
        // The part before the @ is a credential. The message may name the host but not that part.
        QTest::newRow("a DSN in clear names no key") << QByteArray("{\"errorReportingDsn\":\"http://pubkey-77@sentry.example.com/3\"}")
                                                     << "key \"errorReportingDsn\": plain http:// to sentry.example.com";
        // The scheme is matched whatever its case, and a private network address is not excused as
        // loopback is.
        QTest::newRow("log server in clear") << QByteArray("{\"lokiUrl\":\"HTTP://10.0.0.5:3100\"}") << "key \"lokiUrl\": plain http:// to 10.0.0.5";
    }

    void settingsRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        try {
            // Parsing is inside the try as well, so a refusal by either step counts.
            checkServiceLinks(settingsOf(json));
            QFAIL("accepted");
        } catch (const SettingsError &e) {
            QVERIFY2(e.toString().contains(error), qPrintable(e.toString()));
            // Checked for every row, though only the DSN row contains this text.
            QVERIFY(!e.toString().contains(QStringLiteral("pubkey-77")));
        }
    }

    // Links that pass, with the warnings they leave. An unencrypted link that is let through is
    // still reported, and https gives no warning.
    void clearLinksLetThrough_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("https everywhere") << QByteArray("{\"tokenServiceUrl\":\"https://auth.example.com\",\"lokiUrl\":\"https://logs\"}")
                                          << QStringList();
        QTest::newRow("loopback, as the demo") << QByteArray("{\"terminalsServiceUrl\":\"http://127.0.0.1:18480\",\"lokiUrl\":\"http://localhost:3100\"}")
                                               << QStringList{"Service link not encrypted: terminalsServiceUrl (http://127.0.0.1)",
                                                              "Service link not encrypted: lokiUrl (http://localhost)"};
        // The host is not loopback, so it is the flag that lets this link through.
        QTest::newRow("allowed by the deployment")
            << QByteArray("{\"payloadServiceUrl\":\"http://pos.lan\",\"allowInsecureHttp\":\"true\"}")
            << QStringList{"Service link not encrypted: payloadServiceUrl (http://pos.lan)"};
    }

    void clearLinksLetThrough()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, warnings);
        // Compares whole lists, so the order of the warnings matters as well as their text.
        QCOMPARE(checkServiceLinks(settingsOf(json)), warnings);
    }

    void trustedAuthorities()
    {
        QTemporaryDir dir;
        // The gs:: prefix is needed because this slot has the same name and would hide the free
        // function. No configured file means no extra authorities, not an error.
        QCOMPARE(gs::trustedAuthorities(settingsOf("{}")).size(), 0);
        // Gives the text of the refusal, or an empty string if the settings were accepted, in
        // which case the contains() checks below fail.
        const auto refused = [](const QByteArray &json) {
            try {
                gs::trustedAuthorities(settingsOf(json));
            } catch (const SettingsError &e) {
                return e.toString();
            }
            return QString();
        };
        const QString missing = dir.filePath(QStringLiteral("missing.pem"));
        QVERIFY(refused("{\"trustedCaFile\":\"" + missing.toUtf8() + "\"}").contains(QStringLiteral("key \"trustedCaFile\"")));
        const QString empty = dir.filePath(QStringLiteral("empty.pem"));
        // Opening for writing creates the file, and the temporary closes it again at once, leaving
        // it with no content.
        QFile(empty).open(QIODevice::WriteOnly);
        // A readable file without a certificate is an error too. Returning an empty list would
        // hide a wrong file until a connection failed.
        QVERIFY(refused("{\"trustedCaFile\":\"" + empty.toUtf8() + "\"}").contains(QStringLiteral("holds no PEM certificate")));
        // The shipped system store holds PEM certificates; any one will do.
        const QString pem = dir.filePath(QStringLiteral("ca.pem"));
        QFile system(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
        // Not every system keeps its bundle at this path. The refusals above have been checked by
        // then, so only the accepting case is skipped.
        if (!system.open(QIODevice::ReadOnly))
            QSKIP("no system certificate bundle");
        QFile out(pem);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(system.readAll());
        // Closing flushes the buffered bytes, which must be on disk before the file is read back
        // by its path.
        out.close();
        // The number of certificates differs between machines, so only a non-empty result is
        // required.
        QVERIFY(gs::trustedAuthorities(settingsOf("{\"trustedCaFile\":\"" + pem.toUtf8() + "\"}")).size() > 0);
    }
};

// Nothing here needs a window system, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TstLinkSecurity)
#include "tst_link_security.moc"
