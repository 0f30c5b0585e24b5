// The design mock-up tool against pos-sim playing the design tool's images
// API on loopback, and the overlay's own state (nudges, clamps) on the
// virtual clock.
#include "composition.h"
#include "test_support.h"
#include "pos_sim_process.h"

#include "app/models/events.h"
#include "async.h"
#include "figma/figma_overlay_model.h"
#include "figma/tools_figma.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QUuid>

using namespace gs;

namespace {

// Made afresh for every run, in the design tool's personal-token form.
const QString kToken = QStringLiteral("figd_") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("x7Kq");

// Runs the design mock-up tool against a simulator process over real HTTP, and the overlay model
// on the virtual clock. The helpers build links, set up a registered tool with its storage and
// event counter, and turn a failed task into its error text. The network tests start loads from
// such links and compare image, error, stored link and log; the overlay tests set offsets, press
// and release a nudge, and read the result. The simulator is started once and reset before each
// test.
QString frameLink(const QString &fileKey, const QString &nodeId)
{
    return QStringLiteral("https://www.figma.com/design/%1/Guest-screen?node-id=%2&t=abc-0").arg(fileKey, nodeId);
}

// The order of members matters: they are destroyed from last to first, so the subscription ends
// before the tool and the fixture go. Its handler keeps a pointer to this object, so a Rig must
// stay where it was built.
struct Rig {
    test::Fixture f;
    std::shared_ptr<ToolsFigma> figma;
    int updates = 0;
    ScopedSubscription counting;

    Rig(const QString &token, const QString &apiUrl)
    {
        // Called for its effect: it makes the store ready, and the tool created on the next line
        // gets that store.
        f.storage();
        figma = std::make_shared<ToolsFigma>(registry().getShared<ToolsStorage>(), registry().getShared<ToolsEventBus>());
        // Registers the same object the test holds, so that code which looks the tool up in the
        // registry works on this one.
        registry().registerSingleton<ToolsFigma>(figma);
        figma->init(token, apiUrl);
        counting = ScopedSubscription(registry().get<ToolsEventBus>().subscribe<EventFigmaUpdate>([this](const EventFigmaUpdate &) { ++updates; }));
    }

    // Every log line in full: message, error and the printed lines.
    QString allLogText() const
    {
        // Joins all parts of each entry, since a token could show up in an error text or a printed
        // line and not in the message.
        QString out;
        for (const auto &e : registry().get<LimitedConsoleOutput>().getCash())
            out += e.origin.message + QLatin1Char('\n') + e.origin.error.value_or(QString()) + QLatin1Char('\n') + e.lines.join(QLatin1Char('\n'));
        return out;
    }
};

// Waits for the task and returns the text of whatever it throws; an empty string means it
// succeeded. Callers expect a non-empty text, so a load that wrongly succeeds fails their
// comparison.
QString failureOf(QCoro::Task<QByteArray> task)
{
    try {
        gs::waitFor(std::move(task));
    } catch (...) {
        return errorText(std::current_exception());
    }
    return {};
}

} // namespace

// One simulator process serves the whole class, and each test builds its own Rig or fixture, so no
// tool or overlay state passes from one to the next.
class TstToolsFigma : public QObject {
    Q_OBJECT

    test::PosSimProcess m_sim;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before start(), because a child process gets its environment when it is launched.
        qputenv("POS_SIM_FIGMA_TOKEN", kToken.toUtf8());
        QVERIFY(m_sim.start(QStringLiteral("sim-password-f1")));
    }
    // Qt Test calls init() by name before each test function and each data row, so a failure or
    // delay scripted for one row is not left for the next.
    void init() { m_sim.reset(); }

    // An empty expected text stands for success, and a status of 0 means that no failure is
    // scripted.
    void loadFromUrl_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("failStatus");
        QTest::addColumn<QString>("expected");
        const QString frame = frameLink(QStringLiteral("fileKey1"), QStringLiteral("1-2"));
        QTest::newRow("no token") << QString() << frame << 0 << QString::fromLatin1(ToolsFigma::kErrorNoToken);
        QTest::newRow("no node-id") << kToken << QStringLiteral("https://www.figma.com/design/fileKey1/Guest-screen?t=abc-0") << 0
                                    << QString::fromLatin1(ToolsFigma::kErrorNotExtracted);
        QTest::newRow("one path segment") << kToken << QStringLiteral("https://www.figma.com/fileKey1?node-id=1-2") << 0
                                          << QString::fromLatin1(ToolsFigma::kErrorNotExtracted);
        // The bracket of the IPv6 host is never closed, so this is not a valid URL, although path
        // and node-id look right.
        QTest::newRow("not a link") << kToken << QStringLiteral("http://[::1/design/fileKey1?node-id=1-2") << 0
                                    << QString::fromLatin1(ToolsFigma::kErrorNotExtracted);
        // A refused token and a server error give the same general text; the status is not told
        // apart.
        QTest::newRow("refused token (403)") << QStringLiteral("figd_wrong") << frame << 0 << QString::fromLatin1(ToolsFigma::kErrorUnknown);
        QTest::newRow("server error (500)") << kToken << frame << 500 << QString::fromLatin1(ToolsFigma::kErrorUnknown);
        QTest::newRow("missing image URL") << kToken << frameLink(QStringLiteral("fileKey1"), QStringLiteral("9-9")) << 0
                                           << QString::fromLatin1(ToolsFigma::kErrorNoImageUrl);
        // Here the link to the image is found, but fetching the image fails, and the answer's body
        // becomes part of the error.
        QTest::newRow("image non-200 with its body") << kToken << frameLink(QStringLiteral("fileKey1"), QStringLiteral("1-3")) << 0
                                                     << QStringLiteral("Error: Frame not rendered: 1:3");
        QTest::newRow("frame") << kToken << frame << 0 << QString();
    }
    void loadFromUrl()
    {
        QFETCH(QString, token);
        QFETCH(QString, link);
        QFETCH(int, failStatus);
        QFETCH(QString, expected);
        Rig rig(token, m_sim.url());
        if (failStatus)
            m_sim.failNext(1, failStatus, "/v1/images/");
        if (!expected.isEmpty()) {
            QCOMPARE(failureOf(rig.figma->loadFromUrl(link)), expected);
            return;
        }
        // pos-sim knows the node only as "1:2".
        const QImage frame = QImage::fromData(gs::waitFor(rig.figma->loadFromUrl(link)));
        // Data that is not an image would decode to a null image of size 0 x 0, so the size also
        // proves that the bytes are a picture.
        QCOMPARE(frame.size(), QSize(430, 932));
    }

    // A link typed while another loads: only the last one's outcome is kept
    // and shown, whichever of the two answers first.
    void secondLinkWins_data()
    {
        QTest::addColumn<QString>("firstNode");
        QTest::addColumn<QString>("secondNode");
        QTest::addColumn<QString>("expectedError");
        // In both rows the first link is the slow one. Here its late failure must not replace the
        // frame; in the next row its late frame must not replace the failure.
        QTest::newRow("slow failure, then a frame") << QStringLiteral("9-9") << QStringLiteral("1-2") << QString();
        QTest::newRow("slow frame, then a failure") << QStringLiteral("1-2") << QStringLiteral("1-3") << QStringLiteral("Error: Frame not rendered: 1:3");
    }
    void secondLinkWins()
    {
        QFETCH(QString, firstNode);
        QFETCH(QString, secondNode);
        QFETCH(QString, expectedError);
        Rig rig(kToken, m_sim.url());
        FigmaOverlayModel overlay(figmaOverlayLinks());
        // Only requests for this file key are held back for 700 ms, so the second link, with
        // another key, is answered first.
        m_sim.delay(700, "/v1/images/slowFile");
        const QString second = frameLink(QStringLiteral("fastFile"), secondNode);
        // The task runs up to its first wait as soon as it is called, which is why the loading
        // flags can be checked before anyone waits for it.
        auto first = rig.figma->setFigmaUrl(frameLink(QStringLiteral("slowFile"), firstNode));
        QVERIFY(rig.figma->isLoading());
        QVERIFY(overlay.loading());
        auto later = rig.figma->setFigmaUrl(second);
        const auto secondResult = gs::waitFor(std::move(later));
        // Loading is over as soon as the latest link is done, although the first request may still
        // be under way.
        QVERIFY(!rig.figma->isLoading());
        // The replaced link's answer arrives last and changes nothing.
        const int updatesBefore = rig.updates;
        // The replaced load gives no value even in the row where its own frame arrives in good
        // order, and it posts no update.
        QVERIFY(!gs::waitFor(std::move(first)).has_value());
        QCOMPARE(rig.updates, updatesBefore);
        // The second link is stored whether or not it could be loaded, so a failed one is kept
        // too.
        QCOMPARE(rig.f.storage().getString(QString::fromLatin1(ToolsFigma::kFigmaUrlKey)), second);
        QCOMPARE(rig.figma->error().value_or(QString()), expectedError);
        QCOMPARE(overlay.errorText(), expectedError);
        // The result, the image and the rows go together: all present after success, all absent
        // after a failure.
        QCOMPARE(secondResult.has_value(), expectedError.isEmpty());
        QCOMPARE(overlay.hasImage(), expectedError.isEmpty());
        QCOMPARE(overlay.rowsShown(), expectedError.isEmpty());
        if (expectedError.isEmpty())
            QCOMPARE(overlay.frameHeight(), 932);
        else
            QCOMPARE(rig.f.levelOf(QStringLiteral("[ToolsFigma.setFigmaUrl] Error")), std::optional(LogLevel::Error));
    }

    // The token goes out only in its header: neither the request log, nor a
    // failure's text, nor the preferences file holds it.
    void tokenNeverLeaves()
    {
        Rig rig(kToken, m_sim.url());
        // Three loads with different ends, a frame, a server error and an image that is not
        // delivered, so that the log holds the texts of good and failed requests before it is
        // searched.
        QVERIFY(gs::waitFor(rig.figma->setFigmaUrl(frameLink(QStringLiteral("fileKey1"), QStringLiteral("1-2")))).has_value());
        m_sim.failNext(1, 500, "/v1/images/");
        QVERIFY(!gs::waitFor(rig.figma->setFigmaUrl(frameLink(QStringLiteral("fileKey1"), QStringLiteral("1-2")))).has_value());
        QVERIFY(!gs::waitFor(rig.figma->setFigmaUrl(frameLink(QStringLiteral("fileKey1"), QStringLiteral("1-3")))).has_value());
        rig.figma->setFigmaEnabled(true);
        const QString log = rig.allLogText();
        // The request lines are there, with the header masked.
        QVERIFY2(log.contains(QStringLiteral("X-Figma-Token: ***")), qPrintable(log.right(2000)));
        QVERIFY(!log.contains(kToken));
        // Skips the five characters of the fixed prefix and takes 20 of the 32 random digits, so a
        // log that cut off the token's ends would still be caught.
        QVERIFY(!log.contains(kToken.mid(5, 20)));
        QDirIterator files(rig.f.dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(kToken.toUtf8()), qPrintable(file.fileName()));
        }
    }

    // Pressing a nudge button: a release within half a second moves the
    // image once by 0.1; held longer it moves 0.2 every 15 ms after the
    // first half second, until released. Always within -2000 … 4000.
    void nudge_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<double>("expected");
        QTest::newRow("tap down") << 0.0 << 1 << 100 << 0.1;
        QTest::newRow("tap up") << 0.0 << -1 << 100 << -0.1;
        // One millisecond short of the hold, so it still counts as a tap.
        QTest::newRow("released just before the hold") << 0.0 << 1 << 499 << 0.1;
        // The hold begins at 500 ms and its first step comes at 515 ms. A release at 510 ms is too
        // late for a tap and too early for a step, so nothing moves.
        QTest::newRow("held to the hold, not a step yet") << 0.0 << 1 << 510 << 0.0;
        // The 500 ms after the hold begins contain 33 full steps of 15 ms, and 33 x 0.2 is 6.6.
        QTest::newRow("held one second down") << 0.0 << 1 << 1000 << 6.6;
        // The same 33 steps the other way: 10.0 - 6.6 = 3.4.
        QTest::newRow("held one second up") << 10.0 << -1 << 1000 << 3.4;
        // Without the limit this would end at 4006.1.
        QTest::newRow("held past the bottom limit") << 3999.5 << 1 << 1000 << 4000.0;
        QTest::newRow("tap past the top limit") << -2000.0 << -1 << 100 << -2000.0;
    }
    void nudge()
    {
        QFETCH(double, start);
        QFETCH(int, direction);
        QFETCH(int, holdMs);
        QFETCH(double, expected);
        test::Fixture f;
        FigmaOverlayModel overlay(figmaOverlayLinks());
        overlay.setTopOffset(start);
        overlay.pressNudge(direction);
        f.clock->advance(Millis(holdMs));
        overlay.releaseNudge();
        // Adding 0.2 many times leaves small rounding errors, so the comparison allows a tiny
        // difference.
        QVERIFY2(qAbs(overlay.topOffset() - expected) < 1e-9, qPrintable(QString::number(overlay.topOffset(), 'f', 6)));
        // Released: nothing moves any more.
        f.clock->advance(Millis(1000));
        QVERIFY(qAbs(overlay.topOffset() - expected) < 1e-9);
        // The release must stop the repeating timer itself, not just make its ticks harmless.
        QCOMPARE(f.clock->pendingTimers(), std::size_t(0));
    }

    // Values outside the range are moved to the nearest limit, not refused, and the labels show
    // the value after that: opacity with two decimals, offset with one.
    void slidersClampAndLabel()
    {
        test::Fixture f;
        FigmaOverlayModel overlay(figmaOverlayLinks());
        QCOMPARE(overlay.opacityText(), QStringLiteral("alpha: 0.70"));
        overlay.setTopOffset(5000);
        QCOMPARE(overlay.topOffset(), 4000.0);
        overlay.setTopOffset(-2500);
        QCOMPARE(overlay.topOffset(), -2000.0);
        QCOMPARE(overlay.topOffsetText(), QStringLiteral("top offset: -2000.0"));
        // Opacity ends at 1, so 1.5 reads as 1.00.
        overlay.setOpacity(1.5);
        QCOMPARE(overlay.opacityText(), QStringLiteral("alpha: 1.00"));
        overlay.setOpacity(0.333);
        QCOMPARE(overlay.opacityText(), QStringLiteral("alpha: 0.33"));
    }
};

QTEST_GUILESS_MAIN(TstToolsFigma)
#include "tst_tools_figma.moc"
