// The QML singletons stand for services start-up registers; a start that
// forgot one fails before any view is made, and nothing registers a stand-in.
#include "app_error.h"
#include "async.h"
#include "home/screen_home_model.h"
#include "registry.h"
#include "service/service_dialogs.h"
#include "services/service_display_scale.h"
#include "tools/navigator.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"
#include "views/bridge_services.h"
#include "views/launcher.h"
#include "views/navigator_bridge.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QTest>
#include <optional>

namespace {

// Registers `Service` unless `missing` is its name. The factory would hand out a null pointer:
// these tests are about what is registered, not about working services. `name` must be spelled as
// in the data rows, or that row would leave nothing out.
template<class Service>
void registerUnless(const QString &missing, const char *name)
{
    if (missing != QLatin1String(name))
        gs::registry().registerLazySingleton<Service>([] { return std::shared_ptr<Service>(); });
}

} // namespace

class TstViewServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The empty name is the control row, tagged "none", in which every service is registered; each
    // other row leaves out exactly the one it names.
    void missingServiceFailsTheStart_data()
    {
        QTest::addColumn<QString>("missing");
        for (const char *name : {"", "ServiceVorlekDesign", "ServiceDisplayScale", "ScreenHomeModel", "ToolsProgressIndicator",
                                 "ToolsFlushbar", "Navigator", "ServiceDialogs", "ServiceVorlekDebug"})
            QTest::newRow(*name ? name : "none") << QString::fromLatin1(name);
    }
    void missingServiceFailsTheStart()
    {
        QFETCH(QString, missing);
        // A failed check returns early and skips the reset at the end, so each row clears what an
        // earlier one may have left.
        gs::registry().reset();
        registerUnless<gs::ServiceVorlekDesign>(missing, "ServiceVorlekDesign");
        registerUnless<gs::ServiceDisplayScale>(missing, "ServiceDisplayScale");
        registerUnless<gs::ScreenHomeModel>(missing, "ScreenHomeModel");
        registerUnless<gs::ToolsProgressIndicator>(missing, "ToolsProgressIndicator");
        registerUnless<gs::ToolsFlushbar>(missing, "ToolsFlushbar");
        registerUnless<gs::Navigator>(missing, "Navigator");
        registerUnless<gs::ServiceDialogs>(missing, "ServiceDialogs");
        registerUnless<gs::ServiceVorlekDebug>(missing, "ServiceVorlekDebug");
        // With nothing missing the call has to return normally; an exception here would fail the
        // test.
        if (missing.isEmpty()) {
            gs::requireViewServices();
            gs::registry().reset();
            return;
        }
        try {
            gs::requireViewServices();
            QFAIL("a missing service was not noticed");
        } catch (const gs::AppError &e) {
            // The error has to name the service left out, so an exception about something else
            // does not pass.
            QVERIFY2(e.toString().contains(missing), qPrintable(e.toString()));
        }
        gs::registry().reset();
    }

    // At exit the root view goes while a service may still await a dialog
    // it asked for: the wait ends with the disposal error instead of keeping
    // its coroutine frames for ever.
    void dialogsStillAwaitedEndWithTheirView()
    {
        gs::registry().reset();
        // This test needs a working navigator. The bridge and the coroutine below get the same one
        // through the registry.
        gs::registry().registerLazySingleton<gs::Navigator>([] { return std::make_shared<gs::Navigator>(); });
        // Taken as a baseline, since the check at the end is that the count returns to it, not
        // that it is zero.
        const int detachedBefore = gs::detachedInFlight();
        auto bridge = std::make_unique<gs::NavigatorBridge>(gs::registry().getShared<gs::Navigator>());
        // Mounted and connected before any dialog is asked for, so that `opened` counts both
        // requests.
        bridge->mount();
        int opened = 0;
        QObject::connect(bridge.get(), &gs::NavigatorBridge::dialogRequested, [&opened] { ++opened; });

        // Empty while the coroutine still waits; afterwards it tells which way the wait ended.
        std::optional<QString> ending;
        // `ending` is passed as a parameter, not captured: the closure is a temporary that dies
        // with this statement, while the coroutine frame lives on and keeps its own copy of the
        // reference. The variable itself must outlive the wait, which ends at bridge.reset().
        gs::detach([](std::optional<QString> &end) -> QCoro::Task<void> {
            try {
                auto shown = gs::registry().get<gs::Navigator>().showDialog(
                    gs::DialogRequest{QStringLiteral("widgets/WidgetAlert.qml"), {}, QStringLiteral("status"), false});
                co_await shown;
                end = QStringLiteral("result");
            } catch (const gs::DisposedError &) {
                end = QStringLiteral("disposed");
            }
        }(ending));
        // A detached alert, as the retry alerts of the live path are shown.
        gs::registry().get<gs::Navigator>().showAlertDetached(gs::AlertRequest{});
        // Both requests have reached the bridge without a turn of the event loop, and the first is
        // still unanswered.
        QCOMPARE(opened, 2);
        QVERIFY(!ending);

        // Destroying the bridge must end the wait at once: no events are processed before the
        // checks that follow.
        bridge.reset();
        QCOMPARE(ending.value_or(QString()), QStringLiteral("disposed"));
        // Back at the baseline, so neither the awaited dialog nor the detached alert left a
        // coroutine behind.
        QCOMPARE(gs::detachedInFlight(), detachedBefore);
        gs::registry().reset();
    }

    // What the command line asks for, and the uses it refuses (exit code 2
    // with the message); --help, --version and unknown options end the
    // program inside Qt's parser and are checked on the built program.
    void commandLine_data()
    {
        // Each row fills either `expected`, a summary of the parsed line, or `refusal`, the exact
        // error message; the other stays empty.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("refusal");
        const QString payload = QStringLiteral("{\"connection\":{}}");
        QTest::newRow("the display") << QStringList{} << QStringLiteral("display windowed=0 payload=") << QString();
        QTest::newRow("windowed, paired, own settings")
            << QStringList{QStringLiteral("--windowed"), QStringLiteral("--settings"), QStringLiteral("s.json"), payload}
            << QStringLiteral("display windowed=1 payload=%1 settings=s.json").arg(payload) << QString();
        QTest::newRow("one picture")
            << QStringList{QStringLiteral("--render"), QStringLiteral("--show"), QStringLiteral("alert"), QStringLiteral("--preset"),
                           QStringLiteral("modern"), QStringLiteral("--size"), QStringLiteral("768x768"), QStringLiteral("-o"), QStringLiteral("a.png")}
            << QStringLiteral("render show=alert preset=modern size=768x768 output=a.png") << QString();
        // The trailing space is the separator before the list of states, which is empty here.
        QTest::newRow("the gallery") << QStringList{QStringLiteral("--gallery"), QStringLiteral("out")} << QStringLiteral("gallery out ") << QString();
        QTest::newRow("some of the gallery")
            << QStringList{QStringLiteral("--gallery"), QStringLiteral("out"), QStringLiteral("--show"), QStringLiteral("idle-eight,promo-failed")}
            << QStringLiteral("gallery out idle-eight,promo-failed") << QString();
        // The list in the message is built from stateNames(), so adding a state does not break
        // this row.
        QTest::newRow("the gallery's states are known")
            << QStringList{QStringLiteral("--gallery"), QStringLiteral("out"), QStringLiteral("--show"), QStringLiteral("idle-eight,nonsense")}
            << QString() << QStringLiteral("--gallery cannot draw nonsense; the states are %1").arg(gs::RenderTool::stateNames().join(QStringLiteral(", ")));
        QTest::newRow("the recorder") << QStringList{QStringLiteral("--record"), QStringLiteral("rec")}
                                      << QStringLiteral("display windowed=0 payload= record=rec") << QString();
        QTest::newRow("a picture needs a file") << QStringList{QStringLiteral("--render")} << QString() << QStringLiteral("--render needs -o OUT.png");
        QTest::newRow("a size is WxH") << QStringList{QStringLiteral("--render"), QStringLiteral("-o"), QStringLiteral("a.png"), QStringLiteral("--size"),
                                                      QStringLiteral("big")}
                                       << QString() << QStringLiteral("--size wants WxH, for example 1920x1080");
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QFETCH(QString, refusal);
        // Qt's parser takes the first argument as the program name, so the rows leave it out and
        // it is added here.
        arguments.prepend(QStringLiteral("guest-screen"));
        try {
            const gs::CommandLine line = gs::readCommandLine(arguments);
            // Reaching this line means the arguments were accepted, which is a failure for a row
            // that expects a refusal.
            QVERIFY2(refusal.isEmpty(), "a refused use was taken");
            QString seen;
            // Flattens the result into one string to compare. For "one picture" it gives "render
            // show=alert preset=modern size=768x768 output=a.png"; a preset not given would leave
            // that field empty.
            if (line.render)
                seen = QStringLiteral("render show=%1 preset=%2 size=%3x%4 output=%5")
                           .arg(line.render->show, line.render->preset.value_or(QString()))
                           .arg(line.render->size.width())
                           .arg(line.render->size.height())
                           .arg(line.render->output);
            else if (line.gallery)
                seen = QStringLiteral("gallery ") + *line.gallery + QLatin1Char(' ') + line.galleryStates.join(QLatin1Char(','));
            else
                seen = QStringLiteral("display windowed=%1 payload=%2").arg(int(line.app.windowed)).arg(line.positional.join(QLatin1Char(' ')));
            // Added only when given, and the recorder before the settings, so an option set
            // unexpectedly shows up as extra text and fails the comparison.
            if (line.recordFolder)
                seen += QStringLiteral(" record=") + *line.recordFolder;
            if (line.settingsFile)
                seen += QStringLiteral(" settings=") + *line.settingsFile;
            QCOMPARE(seen, expected);
        } catch (const gs::UsageError &e) {
            // In a row that expects success `refusal` is empty, so an unexpected refusal fails
            // here and prints its message.
            QCOMPARE(e.message, refusal);
        }
    }
};

QTEST_GUILESS_MAIN(TstViewServices)
#include "tst_view_services.moc"
