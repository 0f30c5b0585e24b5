// The guest is told when the screen may be out of date, through the real
// path: a listening display with an order on screen loses its broker; past
// the grace the order stays and the cue joins it, as the display's own
// record of what the guest sees says (--record: NNN.json); the broker comes
// back, the display consumes again and asks for the context it missed, and
// once that is applied the cue is gone. Both moments are in the log.
#include "broker_script.h"
#include "display_process.h"
#include "pos_sim_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;
using gs::test::brokerScript;

// Each of these goes to both ends: the broker login is created with the script and written into
// the simulator's settings, and the first password is given to the simulator and to the display.
const char kPassword[] = "e2e-stale-password";
const char kBrokerUser[] = "gs-e2e-stale";
const char kBrokerPassword[] = "e2e-stale-broker-pw-R7k2";

// The newest step the display recorded; empty before the first.
QJsonObject latestStep(const QString &folder)
{
    // Sorting by name puts the newest step last only because the step numbers are padded with
    // zeros to the same width.
    const QStringList steps = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (steps.isEmpty())
        return {};
    QFile file(QDir(folder).filePath(steps.last()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse, such as a file read before it is complete, gives an empty object,
    // so a polling caller just tries again.
    return QJsonDocument::fromJson(file.readAll()).object();
}

// An item that is absent, or whose value is not a string, reads as empty text, just like one that
// shows nothing.
QString textOf(const QJsonObject &step, const char *item)
{
    return step.value(QStringLiteral("texts")).toObject().value(QString::fromLatin1(item)).toString();
}

// Anything but four numbers gives a null rectangle, which the caller detects with isEmpty().
QRect frameOf(const QJsonObject &step, const char *item)
{
    const QJsonArray f = step.value(QStringLiteral("frames")).toObject().value(QString::fromLatin1(item)).toArray();
    return f.size() == 4 ? QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()) : QRect();
}

} // namespace

// One long scenario in a single slot, because each stage needs the state the previous one left:
// order shown, broker stopped, broker started again. Progress is read from two sources, the
// display's log for events and the newest recorded step for the screen.
class TstStaleCue : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    gs::test::PosSimProcess m_sim;
    QString m_settings;
    // True while the shared broker is down. A failed check leaves the slot at once, so
    // cleanupTestCase relies on this to know that a restart is still owed.
    bool m_brokerStopped = false;

    bool publishOrder()
    {
        // Braced pairs that begin with a string become JSON objects, so real lists are spelled
        // Json::array, even with one entry or none.
        const Json line = {{"itemType", 1},
                           {"primary", {{"name", "Капучино"}, {"quantity", "1"}, {"price", "220"}, {"cost", "220"}, {"modifiers", Json::array()}}},
                           {"modifiers", Json::array()}};
        const Json body = {{"context",
                            {{"terminalId", "{terminal}"},
                             {"currentPosScreen", "OrderScreen"},
                             {"orderOpened", true},
                             {"order", {{"id", "e2e-stale"}, {"number", "51"}, {"status", "New"}, {"orderItems", Json::array({line})}}}}}};
        httplib::Client client("127.0.0.1", m_sim.port());
        const auto res = client.Post("/__sim/publish", body.dump(), "application/json");
        // Without any HTTP answer the result is empty, so it is tested before its status is read.
        return res && res->status == 200;
    }

private Q_SLOTS:
    // The order matters: the broker account comes before the simulator that logs in with it, and
    // the display's settings are written last because they hold the simulator's address.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(gs::test::brokerPort() > 0, "the broker fixture is not running");
        QVERIFY(brokerScript(QStringLiteral("user"), {QString::fromLatin1(kBrokerUser), QString::fromLatin1(kBrokerPassword)}));
        const QString simConfig = m_dir.filePath(QStringLiteral("pos-sim.json"));
        QVERIFY(gs::test::writeJsonFile(simConfig, gs::test::simSettings(GS_SOURCE_DIR, gs::test::brokerPort(), kBrokerUser, kBrokerPassword, "0000")));
        QVERIFY(m_sim.start(QString::fromLatin1(kPassword), {QStringLiteral("--config"), simConfig}));
        m_settings = m_dir.filePath(QStringLiteral("display.json"));
        QVERIFY(gs::test::writeJsonFile(m_settings, gs::test::displaySettings(m_sim.url().toStdString(), kPassword)));
    }

    void cueFollowsTheOutage()
    {
        QTemporaryDir home;
        const QString record = m_dir.filePath(QStringLiteral("record"));
        gs::test::DisplayProcess display;
        QVERIFY(display.start(home, m_settings, QStringLiteral("T-e2e-stale"), {QStringLiteral("--record"), record}));
        // The first consumer line shows that the display is listening, so the order is published
        // only after it.
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 1, 40000 * gs::test::slowdown());
        QVERIFY(publishOrder());
        QTRY_VERIFY_WITH_TIMEOUT(textOf(latestStep(record), "orderTitle") == QStringLiteral("ЗАКАЗ 51"), 20000 * gs::test::slowdown());
        // Kept as the picture from before the outage; the total is compared with it later.
        const QJsonObject current = latestStep(record);
        // A missing field would be undefined rather than false, so this also proves that the step
        // records the flag.
        QCOMPARE(current.value(QStringLiteral("stale")), QJsonValue(false));
        QVERIFY(textOf(current, "orderStaleCue").isEmpty());

        QVERIFY(brokerScript(QStringLiteral("stop")));
        m_brokerStopped = true;
        // The wait wants exactly one line: a second announcement of the same outage would fail it.
        QTRY_VERIFY_WITH_TIMEOUT(display.count("Guest screen stale: live link down since ") == 1, 40000 * gs::test::slowdown());
        QTRY_VERIFY_WITH_TIMEOUT(latestStep(record).value(QStringLiteral("stale")) == QJsonValue(true), 20000 * gs::test::slowdown());
        const QJsonObject stale = latestStep(record);
        // The order is still what the guest sees, with the cue beside it.
        QCOMPARE(stale.value(QStringLiteral("mode")).toString(), QStringLiteral("order"));
        QCOMPARE(textOf(stale, "orderTitle"), QStringLiteral("ЗАКАЗ 51"));
        // The line count is recorded as a number, which textOf would turn into empty text.
        QCOMPARE(stale.value(QStringLiteral("texts")).toObject().value(QStringLiteral("orderLines")).toInt(), 1);
        QCOMPARE(textOf(stale, "summaryTotal"), textOf(current, "summaryTotal"));
        QCOMPARE(textOf(stale, "orderStaleCue"), QStringLiteral("Обновляем данные…"));
        const QRect cue = frameOf(stale, "orderStaleCue");
        QVERIFY(!cue.isEmpty());
        for (const char *item : {"orderTitle", "summaryTotal"})
            QVERIFY2(!cue.intersects(frameOf(stale, item)), item);
        // Nothing may announce a recovery while the broker is still down.
        QVERIFY(!display.log().contains("Guest screen current again after "));

        QVERIFY(brokerScript(QStringLiteral("start")));
        m_brokerStopped = false;
        // The log is counted from the start of the process, so the consumer after the outage makes
        // two.
        QTRY_VERIFY_WITH_TIMEOUT(display.count("onConsumer Channel ") == 2, 90000 * gs::test::slowdown());
        // Consuming again is not enough: the missed context has to be applied before the cue is
        // expected to go.
        QTRY_VERIFY_WITH_TIMEOUT(display.count("sendSubscribe[восстановление] контекст применен") == 1, 20000 * gs::test::slowdown());
        QTRY_VERIFY_WITH_TIMEOUT(latestStep(record).value(QStringLiteral("stale")) == QJsonValue(false), 20000 * gs::test::slowdown());
        const QJsonObject back = latestStep(record);
        QCOMPARE(textOf(back, "orderTitle"), QStringLiteral("ЗАКАЗ 51"));
        QVERIFY(textOf(back, "orderStaleCue").isEmpty());
        const QList<QByteArray> again = display.lines("Guest screen current again after ");
        QCOMPARE(again.size(), 1);
        // At least the grace went by between the two moments.
        const int at = again.first().indexOf("after ") + 6;
        // The 6 skips the length of "after ", and the text up to " s" is the number: "after 12 s"
        // gives 12. Text that is not a number converts to 0 and fails the check.
        QVERIFY2(again.first().mid(at, again.first().indexOf(" s", at) - at).toInt() >= 5, again.first().constData());
        // Both lines are known to be present by now, so comparing their positions compares their
        // order.
        QVERIFY(display.log().indexOf("Guest screen stale: live link down since ") < display.log().indexOf("Guest screen current again after "));
        QVERIFY(display.stop());
    }

    void cleanupTestCase()
    {
        // The fixture's broker serves the tests after this one.
        if (m_brokerStopped)
            brokerScript(QStringLiteral("start"));
    }
};

// No GUI application is needed here, since the display runs as a process of its own.
QTEST_GUILESS_MAIN(TstStaleCue)
#include "tst_stale_cue.moc"
