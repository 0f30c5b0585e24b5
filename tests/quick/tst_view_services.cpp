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
#include "views/navigator_bridge.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QTest>
#include <optional>

namespace {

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
        gs::registry().reset();
        registerUnless<gs::ServiceVorlekDesign>(missing, "ServiceVorlekDesign");
        registerUnless<gs::ServiceDisplayScale>(missing, "ServiceDisplayScale");
        registerUnless<gs::ScreenHomeModel>(missing, "ScreenHomeModel");
        registerUnless<gs::ToolsProgressIndicator>(missing, "ToolsProgressIndicator");
        registerUnless<gs::ToolsFlushbar>(missing, "ToolsFlushbar");
        registerUnless<gs::Navigator>(missing, "Navigator");
        registerUnless<gs::ServiceDialogs>(missing, "ServiceDialogs");
        registerUnless<gs::ServiceVorlekDebug>(missing, "ServiceVorlekDebug");
        if (missing.isEmpty()) {
            gs::requireViewServices();
            gs::registry().reset();
            return;
        }
        try {
            gs::requireViewServices();
            QFAIL("a missing service was not noticed");
        } catch (const gs::AppError &e) {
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
        gs::registry().registerLazySingleton<gs::Navigator>([] { return std::make_shared<gs::Navigator>(); });
        const int detachedBefore = gs::detachedInFlight();
        auto bridge = std::make_unique<gs::NavigatorBridge>();
        bridge->mount();
        int opened = 0;
        QObject::connect(bridge.get(), &gs::NavigatorBridge::dialogRequested, [&opened] { ++opened; });

        std::optional<QString> ending;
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
        QCOMPARE(opened, 2);
        QVERIFY(!ending);

        bridge.reset();
        QCOMPARE(ending.value_or(QString()), QStringLiteral("disposed"));
        QCOMPARE(gs::detachedInFlight(), detachedBefore);
        gs::registry().reset();
    }
};

QTEST_GUILESS_MAIN(TstViewServices)
#include "tst_view_services.moc"
