// The anonymous card's QR code scans:
// the home screen is drawn offscreen in every preset, theme and size, the
// window is grabbed, and an independent reader (zbarimg, Debian's
// zbar-tools) must read exactly the context's anonymousQrData; then the
// same screen gets a new context and the new code must scan.
#include "app.h"
#include "async.h"
#include "config/config.h"
#include "home/screen_home_model.h"
#include "registry.h"
#include "services/service_app_context.h"
#include "views/icons_bridge.h"
#include "views/views_entry.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The QML module's plugin is linked in statically; without this reference the linker may drop it,
// and the engine would not find the module's types.
Q_IMPORT_QML_PLUGIN(GuestScreenPlugin)

namespace {

// Stores a context with an open but empty order and an anonymous card whose code carries `qrData`.
// The home model is rebuilt after the context is stored, so it works from the new one. The
// registry must already hold both services.
void setAnonymousContext(const QString &qrData)
{
    const gs::Json json{
        {"orderOpened", true},
        {"currentPosScreen", "OrderScreen"},
        {"order",
         {{"orderItems", gs::Json::array()},
          {"id", "qr-scan"},
          {"status", "New"},
          {"loyalty",
           {{"anonymousGreetingText", "Добро пожаловать!"},
            {"anonymousLoyaltyText", "Получите 500 баллов за 1 заказ"},
            {"anonymousQrData", qrData.toStdString()}}}}}};
    gs::registry().get<gs::ServiceAppContext>().setContext(gs::AppContext::fromJson(json));
    gs::registry().get<gs::ScreenHomeModel>().rebuild();
}

// Depth-first search through the visual children. An item counts only if it is effectively
// visible, so a namesake under a hidden parent is passed over; nullptr means none was found.
// `item` must not be null.
QQuickItem *findByName(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findByName(child, name))
            return found;
    return nullptr;
}

} // namespace

class TstQrScan : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // What zbarimg reads in the picture: one line per code, data only.
    QStringList scan(const QImage &image, const QString &name)
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".png"));
        // Failures come back as one line in angle brackets, which can't equal a payload, so the
        // caller's comparison fails and prints the reason.
        if (!image.save(path, "PNG"))
            return {QStringLiteral("<cannot save %1>").arg(path)};
        QProcess reader;
        // With --raw the symbology prefix is left out. The order of the -S options matters:
        // everything is switched off first, then QR alone is switched on.
        reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                                                 QStringLiteral("-Sqrcode.enable"), path});
        // This also catches a reader that never started. The exit code is left unchecked, since
        // finding no code is handled below as an empty list.
        if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit)
            return {QStringLiteral("<zbarimg did not finish>")};
        QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.isEmpty())
            qWarning("zbarimg found no code in %s", qPrintable(path));
        return lines;
    }

    QImage grab(QQuickWindow *window)
    {
        // Let the home model's snapshot reach QML and the barcode redraw.
        for (int i = 0; i < 10; ++i) {
            // Ten rounds of at least 10 ms each give queued updates and timers time to run before
            // the grab.
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
        return window->grabWindow();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes QtTest skip the rows, so a missing reader is reported once.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
                 "zbarimg is missing: scripts/install-deps installs zbar-tools");
        QVERIFY(m_dir.isValid());
        // Set before start-up, so that paths start-up asks QStandardPaths for are already the test
        // ones.
        QStandardPaths::setTestModeEnabled(true);
        gs::waitFor(gs::App::init(std::make_shared<gs::ConfigProduct>(gs::DeploymentSettings())));
    }
    void cleanupTestCase() { gs::App::shutdown(); }

    // Twelve rows: three presets, two themes, two sizes. A tag such as "basic-light-1024x768" also
    // names the saved pictures.
    void scansInEveryPresetAndSize_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *theme : {"light", "dark"})
                for (const QSize size : {QSize(1024, 768), QSize(768, 768)})
                    QTest::newRow(qPrintable(QStringLiteral("%1-%2-%3x%4").arg(QLatin1String(preset), QLatin1String(theme)).arg(size.width()).arg(size.height())))
                        << QString::fromLatin1(preset) << QString::fromLatin1(theme) << size;
    }
    void scansInEveryPresetAndSize()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        auto &design = gs::registry().get<gs::ServiceVorlekDesign>();
        design.setDesignConfigType(preset);
        design.setDesignConfigColor(theme);
        const QString first = QStringLiteral("https://loyalty.example.com/join?order=17&campaign=spring");
        // Longer than the first payload, 84 characters against 57, so the update also has to cope
        // with more data.
        const QString second = QStringLiteral("https://loyalty.example.com/join?order=18&campaign=autumn-double-points&terminal=T-1");
        setAnonymousContext(first);

        // Local to the row, so its window is gone before the next row changes the design.
        QQmlApplicationEngine engine;
        gs::App::setupEngine(engine);
        gs::installImageProviders(engine);
        // Initial properties reach only roots loaded afterwards, so they must be set before
        // load().
        engine.setInitialProperties({{QStringLiteral("fullScreen"), false},
                                     {QStringLiteral("renderMode"), true},
                                     {QStringLiteral("width"), size.width()},
                                     {QStringLiteral("height"), size.height()}});
        engine.load(gs::rootViewUrl());
        // load() returns nothing; a QML error shows up as an empty root list.
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());

        // Comparing the whole list also fails on an extra code in the picture.
        QCOMPARE(scan(grab(window), tag + QStringLiteral("-first")), QStringList{first});
        QQuickItem *view = findByName(window->contentItem(), QStringLiteral("barcodeView"));
        QVERIFY(view);
        // Modules on whole pixels: nothing blurred by scaling.
        QVERIFY(view->property("modulePixels").toInt() >= 2);

        // A new campaign on the same screen: the same view shows the new code.
        setAnonymousContext(second);
        QCOMPARE(scan(grab(window), tag + QStringLiteral("-second")), QStringList{second});
        // The same pointer proves the view was updated in place and not recreated.
        QCOMPARE(findByName(window->contentItem(), QStringLiteral("barcodeView")), view);
    }
};

// Windows need a QGuiApplication, which the guiless main would not create.
QTEST_MAIN(TstQrScan)
#include "tst_qr_scan.moc"
