// The display as the kiosk box shows it: under cage on Qt's Wayland platform,
// run by an unprivileged user, paired through pos-sim, a published order on
// screen; the output is then read back from the compositor with grim. The
// home screen must cover the output exactly, at each output size: no title
// bar, no frame, no background of the compositor beside or below it, and the
// order's total where the display drew it.
#include "broker_script.h"
#include "picture_comparison.h"
#include "pos_sim_process.h"
#include "display_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

const char kPassword[] = "e2e-kiosk-service-password";
const char kBrokerUser[] = "gs-e2e-kiosk";
const char kBrokerPassword[] = "e2e-kiosk-broker-pw-M2k7";
// The system user the display runs as when the test runs as root, as the
// package's own user does on the box.
const char kKioskUser[] = "gs-kiosk-e2e";

// Two lines: 1 200 + 3 × 45. Groups of three apart by a no-break space.
const char kTotal[] = "1\u00A0335 ₽";

Json orderContext(const std::string &number)
{
    const auto line = [](const char *name, const char *quantity, const char *price, const char *cost) {
        return Json{{"itemType", 1},
                    {"primary", {{"name", name}, {"quantity", quantity}, {"price", price}, {"cost", cost}, {"modifiers", Json::array()}}},
                    {"modifiers", Json::array()}};
    };
    return Json{{"terminalId", "{terminal}"},
                {"currentPosScreen", "OrderScreen"},
                {"orderOpened", true},
                {"order",
                 {{"id", "e2e-kiosk-" + number},
                  {"number", number},
                  {"status", "New"},
                  {"discountAmount", "0"},
                  {"orderItems", Json::array({line("Пельмени сибирские", "1", "1200.00", "1200.00"), line("Морс клюквенный", "3", "45.00", "135.00")})}}}};
}

// Who runs the session: a system user of the test's own when the test runs
// as root (made on first use), else the unprivileged user running the test.
struct KioskUser {
    uid_t uid = 0;
    gid_t gid = 0;
    QString name;
    bool switchTo = false;
};

KioskUser &kioskUser()
{
    static KioskUser user;
    return user;
}

// Why this machine cannot run the session, or nothing when it can.
QString findKioskUser()
{
    if (QStandardPaths::findExecutable(QStringLiteral("cage")).isEmpty())
        return QStringLiteral("cage is not installed (scripts/install-deps installs it)");
    KioskUser &user = kioskUser();
    if (::geteuid() != 0) {
        const passwd *self = ::getpwuid(::geteuid());
        if (!self)
            return QStringLiteral("the user running the test has no name");
        user = {self->pw_uid, self->pw_gid, QString::fromLocal8Bit(self->pw_name), false};
        return {};
    }
    if (!::getpwnam(kKioskUser)) {
        QString useradd = QStandardPaths::findExecutable(QStringLiteral("useradd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (useradd.isEmpty())
            return QStringLiteral("no useradd to make the system user %1").arg(QString::fromLatin1(kKioskUser));
        const int made = QProcess::execute(useradd,
                                           {QStringLiteral("--system"), QStringLiteral("--user-group"), QStringLiteral("--no-create-home"),
                                            QStringLiteral("--home-dir"), QStringLiteral("/nonexistent"), QStringLiteral("--shell"),
                                            QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(kKioskUser)});
        if (made != 0)
            return QStringLiteral("cannot make the system user %1 (useradd: %2)").arg(QString::fromLatin1(kKioskUser)).arg(made);
    }
    const passwd *entry = ::getpwnam(kKioskUser);
    if (!entry)
        return QStringLiteral("no user %1").arg(QString::fromLatin1(kKioskUser));
    user = {entry->pw_uid, entry->pw_gid, QString::fromLatin1(kKioskUser), true};
    return {};
}

// `process` runs as the kiosk user, with no group of the test's.
void runAsKioskUser(QProcess &process)
{
    const KioskUser user = kioskUser();
    if (!user.switchTo)
        return;
    process.setChildProcessModifier([user] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
            ::_exit(126);
    });
}

// A folder the kiosk user owns alone.
bool makeOwnFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), kioskUser().uid, kioskUser().gid) == 0 && ::chmod(name.constData(), 0700) == 0;
}

// A file the kiosk user may read (and run) but the test owns.
bool placeReadable(const QString &from, const QString &to, bool executable)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    return ::chmod(QFile::encodeName(to).constData(), executable ? 0755 : 0644) == 0;
}

// The step the display recorded last, with its number; an empty object
// while it has recorded none.
QPair<int, QJsonObject> lastStep(const QString &folder)
{
    const QStringList steps = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (steps.isEmpty())
        return {0, {}};
    QFile file(QDir(folder).filePath(steps.last()));
    if (!file.open(QIODevice::ReadOnly))
        return {0, {}};
    return {QFileInfo(file).completeBaseName().toInt(), QJsonDocument::fromJson(file.readAll()).object()};
}

// Pixels of `line` in `shot` whose colour is not the display's own at that
// place in `drawn`.
int strayPixels(const QImage &shot, const QImage &drawn, const QRect &line)
{
    int stray = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int x = line.left(); x <= line.right(); ++x) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > gs::test::kChannelTolerance)
                ++stray;
        }
    }
    return stray;
}

int coloursIn(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// One kiosk session: cage on a headless output of the given size, with the
// display as its only client, run as the kiosk user from copies of the
// programs it may read.
class KioskSession {
public:
    KioskSession(const QString &root, const QSize &output) : m_root(root), m_output(output)
    {
        const QString name = QStringLiteral("%1x%2").arg(output.width()).arg(output.height());
        m_home = QDir(root).filePath(QStringLiteral("home-") + name);
        m_runtime = QDir(root).filePath(QStringLiteral("runtime-") + name);
    }
    ~KioskSession() { stop(); }

    QString recordFolder() const { return QDir(m_home).filePath(QStringLiteral("record")); }

    bool start(const QString &settings, const QString &terminalId)
    {
        if (!makeOwnFolder(m_home) || !makeOwnFolder(m_runtime) || !makeOwnFolder(recordFolder()))
            return false;
        const QString bin = QDir(m_root).filePath(QStringLiteral("bin"));
        // What systemd gives the unit: its user's names, its folders, its settings file.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
        env.insert(QStringLiteral("USER"), kioskUser().name);
        env.insert(QStringLiteral("LOGNAME"), kioskUser().name);
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(m_home).filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(m_home).filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(m_home).filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("GUEST_SCREEN_SETTINGS"), settings);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        // The box's screen, played by wlroots' headless output.
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        env.insert(QStringLiteral("LD_PRELOAD"), QDir(bin).filePath(QStringLiteral("headless_screen.so")));
        env.insert(QStringLiteral("GS_HEADLESS_OUTPUT_SIZE"), QStringLiteral("%1x%2").arg(m_output.width()).arg(m_output.height()));
        // A sanitizer build reports memory errors and undefined behaviour here
        // as in any other test, but no leaks: the graphics driver that Qt's
        // Wayland platform loads (Mesa's) is unloaded before the leak check,
        // so what it keeps cannot be told from ours by its library. The
        // display's own code is checked for leaks by every other sanitizer
        // test that runs it.
        const auto system = QProcessEnvironment::systemEnvironment();
        const QString asan = system.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
        for (const auto *name : {"UBSAN_OPTIONS", "TSAN_OPTIONS"})
            if (system.contains(QLatin1String(name)))
                env.insert(QLatin1String(name), system.value(QLatin1String(name)));
        m_env = env;
        m_cage.setProcessEnvironment(env);
        m_cage.setWorkingDirectory(m_home);
        runAsKioskUser(m_cage);
        m_cage.start(QStringLiteral("cage"), {QStringLiteral("--"), QDir(bin).filePath(QStringLiteral("guest-screen")), QStringLiteral("--record"),
                                              recordFolder(), gs::test::payloadJson(terminalId)});
        return m_cage.waitForStarted(10000);
    }

    // What cage and the display wrote so far.
    const QByteArray &log()
    {
        m_log += m_cage.readAllStandardError() + m_cage.readAllStandardOutput();
        return m_log;
    }
    int count(const QByteArray &text) { return int(log().count(text)); }

    // The output as the compositor shows it, or a null picture.
    QImage screenshot()
    {
        const QString socket = waylandSocket();
        if (socket.isEmpty())
            return {};
        QProcess grim;
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        env.remove(QStringLiteral("LD_PRELOAD"));
        grim.setProcessEnvironment(env);
        runAsKioskUser(grim);
        grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("-")});
        if (!grim.waitForFinished(10000) || grim.exitCode() != 0) {
            m_log += "\ngrim: " + grim.readAllStandardError();
            return {};
        }
        return QImage::fromData(grim.readAllStandardOutput(), "PNG");
    }

    // The display ends as the service manager ends it, and cage with it.
    bool stop()
    {
        if (m_cage.state() == QProcess::NotRunning)
            return true;
        const qint64 display = displayPid();
        if (display > 0)
            ::kill(pid_t(display), SIGTERM);
        else
            m_cage.terminate();
        const bool finished = m_cage.waitForFinished(30000);
        if (!finished) {
            m_cage.kill();
            m_cage.waitForFinished(10000);
        }
        log();
        return finished && display > 0;
    }

private:
    // The socket cage listens on, in the session's own runtime folder.
    QString waylandSocket() const
    {
        const QStringList sockets = QDir(m_runtime).entryList({QStringLiteral("wayland-*")}, QDir::System);
        for (const QString &name : sockets)
            if (!name.endsWith(QLatin1String(".lock")))
                return name;
        return {};
    }

    // cage's child that is the display.
    qint64 displayPid() const
    {
        const qint64 cage = m_cage.processId();
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(cage));
        if (!children.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "guest-screen")
                return pid.trimmed().toLongLong();
        }
        return 0;
    }

    QString m_root;
    QSize m_output;
    QString m_home;
    QString m_runtime;
    QProcessEnvironment m_env;
    QProcess m_cage;
    QByteArray m_log;
};

} // namespace

class TstKioskScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    gs::test::PosSimProcess m_sim;
    QString m_settings;
    const QString m_out = QStringLiteral(GS_KIOSK_OUT);

    bool publish(const std::string &number)
    {
        httplib::Client client("127.0.0.1", m_sim.port());
        const auto res = client.Post("/__sim/publish", Json{{"context", orderContext(number)}}.dump(), "application/json");
        return res && res->status == 200;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("grim")).isEmpty(), "grim is not installed (scripts/install-deps installs it)");
        QVERIFY2(gs::test::brokerPort() > 0, "the broker fixture is not running");
        QVERIFY(gs::test::brokerScript(QStringLiteral("user"), {QString::fromLatin1(kBrokerUser), QString::fromLatin1(kBrokerPassword)}));
        const QString simConfig = m_dir.filePath(QStringLiteral("pos-sim.json"));
        QVERIFY(gs::test::writeJsonFile(simConfig, gs::test::simSettings(GS_SOURCE_DIR, gs::test::brokerPort(), kBrokerUser, kBrokerPassword, "0000")));
        QVERIFY(m_sim.start(QString::fromLatin1(kPassword), {QStringLiteral("--config"), simConfig}));

        // The checkout and the build may lie where the kiosk user cannot
        // look (under /root): the program and the settings are copied into
        // a folder it may pass through.
        QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711) == 0);
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(::chmod(QFile::encodeName(bin).constData(), 0755) == 0);
        QVERIFY(placeReadable(QStringLiteral(GS_BINARY), QDir(bin).filePath(QStringLiteral("guest-screen")), true));
        QVERIFY(placeReadable(QStringLiteral(GS_HEADLESS_SCREEN_LIBRARY), QDir(bin).filePath(QStringLiteral("headless_screen.so")), false));
        m_settings = m_dir.filePath(QStringLiteral("settings.json"));
        QVERIFY(gs::test::writeJsonFile(m_settings, gs::test::displaySettings(m_sim.url().toStdString(), kPassword)));
        const QByteArray settings = QFile::encodeName(m_settings);
        QVERIFY(::chown(settings.constData(), kioskUser().uid, kioskUser().gid) == 0 && ::chmod(settings.constData(), 0600) == 0);
        QVERIFY(QDir().mkpath(m_out));
    }

    void homeScreenCoversTheOutput_data()
    {
        QTest::addColumn<QSize>("output");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    void homeScreenCoversTheOutput()
    {
        QFETCH(QSize, output);
        const QString name = QStringLiteral("kiosk-%1x%2").arg(output.width()).arg(output.height());
        KioskSession session(m_dir.path(), output);
        QVERIFY(session.start(m_settings, QStringLiteral("T-") + name));
        // What cage and the display said lands beside the pictures; a failure points there.
        const QString logPath = QDir(m_out).filePath(name + QStringLiteral(".log"));
        const auto failure = [&session, logPath](const char *what) {
            QFile log(logPath);
            if (log.open(QIODevice::WriteOnly))
                log.write(session.log());
            return what + QByteArray("; what cage and the display said: ") + QFile::encodeName(logPath);
        };

        // Paired, subscribed, listening: then the cashier opens an order.
        QTRY_VERIFY2_WITH_TIMEOUT(session.count("onConsumer Channel ") >= 1, failure("the display did not start listening").constData(), 90000);
        const std::string number = QStringLiteral("K%1").arg(output.width()).toStdString();
        QVERIFY(publish(number));
        const QString title = QStringLiteral("ЗАКАЗ ") + QString::fromStdString(number);
        const auto orderShown = [&] {
            session.log();
            return lastStep(session.recordFolder()).second[QStringLiteral("texts")].toObject()[QStringLiteral("orderTitle")].toString() == title;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(orderShown(), failure("the order was not drawn").constData(), 60000);
        const auto [step, seen] = lastStep(session.recordFolder());
        const QJsonObject texts = seen[QStringLiteral("texts")].toObject();
        QCOMPARE(texts[QStringLiteral("summaryTotal")].toString(), QString::fromUtf8(kTotal));
        const QString drawnPath = QDir(session.recordFolder()).filePath(QStringLiteral("%1.png").arg(step, 3, 10, QLatin1Char('0')));
        const QImage drawn = QImage(drawnPath).convertToFormat(QImage::Format_RGB32);
        // What the guest sees and what the display drew, side by side for a person to look at.
        const QString shotPath = QDir(m_out).filePath(name + QStringLiteral(".png"));
        const QString drawnCopy = QDir(m_out).filePath(name + QStringLiteral("-drawn.png"));
        QFile::remove(drawnCopy);
        QFile::remove(QDir(m_out).filePath(name + QStringLiteral(".diff.png")));
        QVERIFY(QFile::copy(drawnPath, drawnCopy));
        session.screenshot().save(shotPath, "PNG");
        // The window is the output, to the pixel.
        QCOMPARE(drawn.size(), output);

        // The compositor shows what the display drew, as soon as its frame is in.
        QImage shot;
        const auto showsTheDrawing = [&] {
            session.log();
            shot = session.screenshot().convertToFormat(QImage::Format_RGB32);
            return !shot.isNull() && shot.save(shotPath, "PNG") && gs::test::mismatch(shotPath, drawnCopy, QString()).isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(showsTheDrawing(), 30000);
        QCOMPARE(shot.size(), output);

        // Not one pixel along the edges is a title bar, a frame or the
        // compositor's background: the home screen's own colours reach all four.
        const QRect all(QPoint(0, 0), output);
        const QList<QPair<const char *, QRect>> edges{{"top", QRect(all.topLeft(), QSize(all.width(), 1))},
                                                      {"bottom", QRect(all.bottomLeft(), QSize(all.width(), 1))},
                                                      {"left", QRect(all.topLeft(), QSize(1, all.height()))},
                                                      {"right", QRect(all.topRight(), QSize(1, all.height()))}};
        for (const auto &[edge, line] : edges)
            QVERIFY2(strayPixels(shot, drawn, line) == 0, edge);

        // The total lies wholly on the output, drawn there as the display drew it.
        const QJsonArray f = seen[QStringLiteral("frames")].toObject()[QStringLiteral("summaryTotal")].toArray();
        const QRect total(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
        QVERIFY2(!total.isEmpty() && all.contains(total), qPrintable(QStringLiteral("the total lies at %1,%2 %3x%4").arg(total.x()).arg(total.y()).arg(total.width()).arg(total.height())));
        QCOMPARE(strayPixels(shot, drawn, total), 0);
        // Text, not an empty box: the glyphs and their smoothing make many colours.
        QVERIFY(coloursIn(shot, total) > 8);

        QVERIFY2(session.stop(), failure("the display did not end on SIGTERM, or cage outlived it").constData());
        QVERIFY2(session.count("application exit") == 1, failure("the display did not quit cleanly").constData());
        // cage ends with status 0 whatever its client did: a sanitizer build's
        // report is found in what the display wrote instead.
        QVERIFY2(session.count("Sanitizer") == 0 && session.count("runtime error:") == 0, failure("a sanitizer reported").constData());
    }

    void cleanupTestCase() { m_sim.stop(); }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString unavailable = findKioskUser();
    if (!unavailable.isEmpty()) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(unavailable));
        return 77;
    }
    TstKioskScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kiosk_screen.moc"
