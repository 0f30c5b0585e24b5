// The cashier's walkthrough as `./dev demo` plays it, through the real path:
// pos-sim publishes each step of both scenarios through the test broker to
// the display, which draws it offscreen and records it (--record); the next
// step waits for that picture (scripts/walkthrough). Each step must show
// the right mode, the right texts on its key items and the picture of its
// reference (tests/pictures/walkthrough-<scenario>-NN.png, the tolerance of
// the reference-picture test).
//
// GS_PICTURES_REFRESH=1 writes the references instead.
#include "broker_script.h"
#include "display_process.h"
#include "picture_comparison.h"
#include "pos_sim_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

namespace {

using Json = nlohmann::ordered_json;

const char kPassword[] = "e2e-walkthrough-password";
const char kBrokerUser[] = "gs-e2e-walk";
const char kBrokerPassword[] = "e2e-walk-broker-pw-T40q";

// What the guest sees on a step: the mode and the texts of the key items
// (absent: not on screen).
struct Seen {
    const char *scenario;
    int step;
    const char *mode;
    QJsonObject texts;
};

// The key items every step is checked for; any of them not listed for a
// step must not be on screen.
const QStringList kKeyItems{QStringLiteral("orderTitle"),  QStringLiteral("orderLines"),      QStringLiteral("summaryTotal"),
                            QStringLiteral("clientName"),  QStringLiteral("clientPointsTotal"), QStringLiteral("summaryPoints"),
                            QStringLiteral("paymentPointsNumber")};

// The order display's key texts: title, lines, total and the summary's
// points line; a loyalty client's name and points; the points the payment
// layer says were earned.
QJsonObject order(const char *title, int lines, const char *total, const char *pointsSpent, const char *client = nullptr,
                  const char *clientPoints = nullptr, const char *earned = nullptr)
{
    QJsonObject texts{{QStringLiteral("orderTitle"), QString::fromUtf8(title)},
                      {QStringLiteral("orderLines"), lines},
                      {QStringLiteral("summaryTotal"), QString::fromUtf8(total)},
                      {QStringLiteral("summaryPoints"), QString::fromUtf8(pointsSpent)}};
    if (client)
        texts.insert(QStringLiteral("clientName"), QString::fromUtf8(client));
    if (clientPoints)
        texts.insert(QStringLiteral("clientPointsTotal"), QString::fromUtf8(clientPoints));
    if (earned)
        texts.insert(QStringLiteral("paymentPointsNumber"), QString::fromUtf8(earned));
    return texts;
}

// Totals: the lines' costs less the discount and the points spent, rounded
// down as the scenarios ask; groups of three apart by a no-break space.
const QList<Seen> &expected()
{
    static const QList<Seen> steps = {
        {"demo", 1, "idle", {}},
        {"demo", 2, "order", order("ЗАКАЗ 17", 1, "460 ₽", "0")},
        {"demo", 3, "order", order("ЗАКАЗ 17", 2, "970 ₽", "0")},
        {"demo", 4, "order", order("ЗАКАЗ 17", 3, "1\u00A0261 ₽", "0")},
        {"demo", 5, "order", order("ЗАКАЗ 17", 4, "1\u00A0651 ₽", "0")},
        {"demo", 6, "order", order("ЗАКАЗ 17", 4, "1\u00A0651 ₽", "0", "АННА", "1\u00A0250")},
        {"demo", 7, "order", order("ЗАКАЗ 17", 4, "1\u00A0651 ₽", "0", "АННА", "1\u00A0250")},
        {"demo", 8, "order", order("ЗАКАЗ 17", 4, "1\u00A0651 ₽", "0", "АННА", "1\u00A0250")},
        {"demo", 9, "order", order("ЗАКАЗ 17", 4, "1\u00A0166 ₽", "300", "АННА", "1\u00A0250")},
        {"demo", 10, "payment", order("ЗАКАЗ 17", 4, "1\u00A0166 ₽", "300", "АННА", "1\u00A0250")},
        {"demo", 11, "payment", order("ЗАКАЗ 17", 4, "1\u00A0166 ₽", "300", "АННА", "1\u00A0250", "+64")},
        {"demo", 12, "idle", {}},
        {"anonymous", 1, "idle", {}},
        {"anonymous", 2, "order", order("ЗАКАЗ 18", 1, "460 ₽", "0")},
        {"anonymous", 3, "order", order("ЗАКАЗ 18", 1, "460 ₽", "0")},
        {"anonymous", 4, "order", order("ЗАКАЗ 18", 2, "650 ₽", "0")},
        {"anonymous", 5, "payment", order("ЗАКАЗ 18", 2, "650 ₽", "0")},
        {"anonymous", 6, "payment", order("ЗАКАЗ 18", 2, "650 ₽", "0")},
        {"anonymous", 7, "idle", {}},
    };
    return steps;
}

} // namespace

class TstWalkthrough : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    gs::test::PosSimProcess m_sim;
    gs::test::DisplayProcess m_display;
    QString m_out;
    const QString m_references = QStringLiteral(GS_SOURCE_DIR "/tests/pictures");
    const bool m_refresh = qEnvironmentVariableIntValue("GS_PICTURES_REFRESH") == 1;

    static QString pictureName(const QString &scenario, int step)
    {
        return QStringLiteral("%1-%2").arg(scenario).arg(step, 2, 10, QLatin1Char('0'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_home.isValid());
        QVERIFY2(gs::test::brokerPort() > 0, "the broker fixture is not running");
        QVERIFY(gs::test::brokerScript(QStringLiteral("user"), {QString::fromLatin1(kBrokerUser), QString::fromLatin1(kBrokerPassword)}));
        const QString simConfig = m_dir.filePath(QStringLiteral("pos-sim.json"));
        QVERIFY(gs::test::writeJsonFile(simConfig, gs::test::simSettings(GS_SOURCE_DIR, gs::test::brokerPort(), kBrokerUser, kBrokerPassword, "0000")));
        QVERIFY(m_sim.start(QString::fromLatin1(kPassword), {QStringLiteral("--config"), simConfig}));
        const QString settings = m_dir.filePath(QStringLiteral("display.json"));
        QVERIFY(gs::test::writeJsonFile(settings, gs::test::displaySettings(m_sim.url().toStdString(), kPassword)));

        // Drawn from the bundled fonts alone at scale 1, as the reference pictures are.
        QProcessEnvironment env;
        env.insert(QStringLiteral("FONTCONFIG_FILE"), gs::test::bundledFontsOnly(m_home.path()));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
        const QString raw = m_dir.filePath(QStringLiteral("raw"));
        QVERIFY(m_display.start(m_home, settings, QStringLiteral("T-walk"), {QStringLiteral("--record"), raw}, env));

        m_out = QStringLiteral(GS_WALKTHROUGH_OUT);
        QDir(m_out).removeRecursively();
        QVERIFY(QDir().mkpath(m_out));
        QProcess cashier;
        cashier.setProcessChannelMode(QProcess::MergedChannels);
        cashier.start(QStringLiteral(GS_SOURCE_DIR "/scripts/walkthrough"),
                      {m_sim.url(), raw, m_out, QStringLiteral("demo"), QStringLiteral("anonymous")});
        // The display's log is read meanwhile: a full pipe would stop it mid-step.
        QDeadlineTimer deadline(540000);
        while (!cashier.waitForFinished(100) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            m_display.log();
        }
        QVERIFY(cashier.state() == QProcess::NotRunning);
        const bool walked = cashier.exitStatus() == QProcess::NormalExit && cashier.exitCode() == 0;
        QVERIFY(m_display.stop());
        // What the display said, beside its pictures.
        QFile log(QDir(m_out).filePath(QStringLiteral("display.log")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(m_display.log());
        log.close();
        QVERIFY2(walked, (cashier.readAll() + "\nthe display's log: " + log.fileName().toUtf8()).constData());
    }

    // One picture per step and nothing else drawn: no context came twice or
    // out of turn.
    void everyStepIsDrawnOnce()
    {
        QStringList labels;
        for (const char *scenario : {"demo", "anonymous"}) {
            std::ifstream in(std::string(GS_SOURCE_DIR "/tools/pos-sim/scenarios/") + scenario + ".json");
            const Json steps = Json::parse(in)["steps"];
            for (std::size_t i = 0; i < steps.size(); ++i)
                labels << pictureName(QString::fromLatin1(scenario), int(i) + 1);
        }
        QStringList drawn = QDir(m_out).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        drawn.replaceInStrings(QStringLiteral(".png"), QString());
        drawn.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".diff")); });
        labels.sort();
        QCOMPARE(drawn, labels);
        // The subscription's context and the steps.
        QCOMPARE(m_display.count("step picture written: "), int(labels.size()) + 1);
        QCOMPARE(expected().size(), labels.size());
    }

    void stepShowsWhatTheGuestSees_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QJsonObject>("texts");
        for (const Seen &s : expected())
            QTest::newRow(qPrintable(pictureName(QString::fromLatin1(s.scenario), s.step)))
                << pictureName(QString::fromLatin1(s.scenario), s.step) << QString::fromLatin1(s.mode) << s.texts;
    }

    void stepShowsWhatTheGuestSees()
    {
        QFETCH(QString, name);
        QFETCH(QString, mode);
        QFETCH(QJsonObject, texts);
        QFile file(QDir(m_out).filePath(name + QStringLiteral(".json")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QJsonObject seen = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonObject seenTexts = seen.value(QStringLiteral("texts")).toObject();
        const QByteArray all = QJsonDocument(seen).toJson(QJsonDocument::Compact);
        QVERIFY2(seen.value(QStringLiteral("mode")).toString() == mode, all.constData());
        for (const QString &key : kKeyItems)
            QVERIFY2(seenTexts.value(key) == texts.value(key), qPrintable(key + QStringLiteral(": ") + QString::fromUtf8(all)));

        const QString picture = QDir(m_out).filePath(name + QStringLiteral(".png"));
        const QString reference = QDir(m_references).filePath(QStringLiteral("walkthrough-") + name + QStringLiteral(".png"));
        if (m_refresh) {
            QFile::remove(reference);
            QVERIFY(QFile::copy(picture, reference));
            return;
        }
        const QString failure = gs::test::mismatch(picture, reference, QStringLiteral("run with GS_PICTURES_REFRESH=1"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanupTestCase()
    {
        m_display.stop();
        m_sim.stop();
    }
};

QTEST_GUILESS_MAIN(TstWalkthrough)
#include "tst_walkthrough.moc"
