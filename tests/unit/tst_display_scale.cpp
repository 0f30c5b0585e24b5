/*
 * Checks how a display size becomes layout factors, and how loosely typed JSON values become
 * booleans. Each scale test passes a DisplayContext (logical size and pixel ratio) to the
 * service's init, then reads back the chosen canvas, the factors and the log lines. The service is
 * looked up in the registry on every use, so init() has to register it before a test body runs.
 * Listener tests rely on the same instance being returned within one test. The asBool tests touch
 * no service and only convert parsed JSON.
 */
#include "services/service_display_scale.h"
#include "test_support.h"
#include "tools/as_bool.h"

#include <QMarginsF>
#include <QTest>

using namespace gs;

class TestDisplayScale : public QObject {
    Q_OBJECT

private:
    // Also gives access to the captured log through logged(), so it must stay alive until the
    // test's last check. cleanup() drops it after each test or data row.
    std::unique_ptr<test::Fixture> m_fixture;
    ServiceDisplayScale &service() { return registry().get<ServiceDisplayScale>(); }

private Q_SLOTS:
    // QtTest calls this before each test function and again before each data row.
    // beforeInitSizesAreUnchanged depends on that: it needs a service on which no earlier test has
    // called init.
    void init()
    {
        m_fixture = std::make_unique<test::Fixture>();
        registry().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    }
    void cleanup() { m_fixture.reset(); }

    void measuresDisplay_data()
    {
        // The streamed values must match these columns in order and exact type, so whole factors
        // are written 1.0 and not 1.
        QTest::addColumn<QSizeF>("logical");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("widthFactor");
        QTest::addColumn<double>("heightFactor");
        QTest::addColumn<double>("fontFactor");
        QTest::addColumn<QStringList>("lines");

        // 16:9 is nearer 4:3 than 1:1, so the canvas is 1024 x 768: 1920 / 1024 = 1.875 and 1080 /
        // 768 = 1.40625. The font factor is the smaller of the two.
        QTest::newRow("1920x1080") << QSizeF(1920, 1080) << 1.0 << true << 1.875 << 1.40625 << 1.40625
                                   << QStringList{"Display size h[1080.0] w[1920.0]", "Default size Size(1024.0, 768.0)",
                                                  "ScaleFactor in app w[1.875] h[1.40625] fs[1.40625]"};
        QTest::newRow("1080x1080 square") << QSizeF(1080, 1080) << 1.0 << false << 1.40625 << 1.40625 << 1.40625
                                          << QStringList{"Default size Size(768.0, 768.0)",
                                                         "ScaleFactor in app w[1.40625] h[1.40625] fs[1.40625]"};
        QTest::newRow("1366x768") << QSizeF(1366, 768) << 1.0 << true << 1.333984375 << 1.0 << 1.0
                                  << QStringList{"ScaleFactor in app w[1.333984375] h[1.0] fs[1.0]"};
        // The ratio multiplies both the display and the canvas (2732 / 2048 = 1366 / 1024), so the
        // factors equal those of the row above and only the logged sizes double.
        QTest::newRow("1366x768 at ratio 2") << QSizeF(1366, 768) << 2.0 << true << 1.333984375 << 1.0 << 1.0
                                             << QStringList{"Display size h[1536.0] w[2732.0]", "Default size Size(2048.0, 1536.0)",
                                                            "ScaleFactor in app w[1.333984375] h[1.0] fs[1.0]"};
        // r = 7/6 lies exactly between 4/3 and 1: the landscape canvas wins.
        QTest::newRow("tie goes wide") << QSizeF(1176, 1008) << 1.0 << true << 1.1484375 << 1.3125 << 1.1484375 << QStringList{};
        // 768 / 1024 = 0.75 is 0.25 away from 1 but about 0.58 from 4/3, so the square canvas is
        // used and the height factor is 1024 / 768.
        QTest::newRow("portrait is nearer square") << QSizeF(768, 1024) << 1.0 << false << 1.0 << 1.0 + 1.0 / 3 << 1.0
                                                   << QStringList{};
    }
    void measuresDisplay()
    {
        QFETCH(QSizeF, logical);
        QFETCH(double, ratio);
        QFETCH(bool, wide);
        QFETCH(double, widthFactor);
        QFETCH(double, heightFactor);
        QFETCH(double, fontFactor);
        QFETCH(QStringList, lines);

        service().init(DisplayContext{logical, ratio});

        QCOMPARE(service().isWideScreen(), wide);
        // The default size is in physical pixels, hence the ratio here and its absence from the
        // scaled values below.
        QCOMPARE(service().defaultSize(), (wide ? QSizeF(1024, 768) : QSizeF(768, 768)) * ratio);
        QCOMPARE(service().scaleW(10), 10 * widthFactor);
        QCOMPARE(service().scaleH(10), 10 * heightFactor);
        QCOMPARE(service().scaleF(10), 10 * fontFactor);
        // The list holds only the lines a row cares about; an empty one checks the numbers alone.
        for (const QString &line : lines)
            QVERIFY2(m_fixture->logged(QStringLiteral("[ServiceDisplayScale.init] ") + line), qPrintable(line));
    }

    void beforeInitSizesAreUnchanged()
    {
        // Without a display the factors are 1 and the wide canvas is assumed, so a layout built
        // early gets its design sizes.
        QCOMPARE(service().scaleW(123.5), 123.5);
        QCOMPARE(service().scaleH(7), 7.0);
        QCOMPARE(service().scaleF(28), 28.0);
        QCOMPARE(QMarginsF(service().scaleW(16), service().scaleH(16), service().scaleW(16), service().scaleH(16)), QMarginsF(16, 16, 16, 16));
        QVERIFY(service().isWideScreen());
    }

    void unusableContextKeepsScale_data()
    {
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<QSizeF>("logical");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("logLine");

        // Size and ratio go unused in this row: mounted = false makes the test pass nullopt.
        QTest::newRow("no view") << false << QSizeF() << 1.0 << "[ServiceDisplayScale.init] Error init context is Null or not mounted";
        QTest::newRow("minimised window") << true << QSizeF(0, 0) << 1.0 << "Display size is empty, scale kept";
        // The size itself is valid here; multiplied by a ratio of 0 it comes to 0 x 0 physical
        // pixels.
        QTest::newRow("no pixel ratio") << true << QSizeF(800, 600) << 0.0 << "Display size is empty, scale kept";
    }
    void unusableContextKeepsScale()
    {
        QFETCH(bool, mounted);
        QFETCH(QSizeF, logical);
        QFETCH(double, ratio);
        QFETCH(QString, logLine);

        // A good init comes first so that there is a scale to keep, and the listener is added
        // after it so that only the rejected call could count.
        service().init(DisplayContext{QSizeF(1920, 1080), 1.0});
        int calls = 0;
        service().addListener([&] { ++calls; });

        service().init(mounted ? std::optional(DisplayContext{logical, ratio}) : std::nullopt);

        QCOMPARE(calls, 0);
        QCOMPARE(service().widthFactor(), 1.875);
        QCOMPARE(service().fontFactor(), 1.40625);
        QVERIFY(m_fixture->logged(logLine));
    }

    void listenersRunInOrderUntilRemoved()
    {
        QStringList calls;
        // Declared before the first listener because its lambda captures third by reference; the
        // real id is in place by the time init runs.
        ServiceDisplayScale::ListenerId second = 0;
        ServiceDisplayScale::ListenerId third = 0;
        service().addListener([&] {
            calls << "first";
            // Removing a later listener during a round stops its call at once.
            service().removeListener(third);
        });
        second = service().addListener([&] { calls << "second"; });
        third = service().addListener([&] { calls << "third"; });

        // 1024 x 768 gives factors of 1, the same as before any init, and the listeners are still
        // called.
        service().init(DisplayContext{QSizeF(1024, 768), 1.0});
        QCOMPARE(calls, (QStringList{"first", "second"}));

        calls.clear();
        service().removeListener(second);
        // The first listener asks again to remove third, which is already gone, so removing an
        // unknown id must do no harm.
        service().init(DisplayContext{QSizeF(800, 600), 1.0});
        QCOMPARE(calls, QStringList{"first"});
    }

    void asBool_data()
    {
        QTest::addColumn<QString>("value"); // JSON text; empty for no value
        QTest::addColumn<int>("expected");  // -1 nothing, 0 false, 1 true

        QTest::newRow("absent") << "" << -1;
        QTest::newRow("null") << "null" << -1;
        QTest::newRow("true") << "true" << 1;
        QTest::newRow("false") << "false" << 0;
        QTest::newRow("number 1") << "1" << 1;
        QTest::newRow("number 1.0") << "1.0" << 1;
        QTest::newRow("number 0") << "0" << 0;
        // Only 1 and 0 count among numbers; other values give nothing instead of true.
        QTest::newRow("number 2") << "2" << -1;
        QTest::newRow("text YES") << R"("YES")" << 1;
        // Text is compared without regard to case but is not trimmed.
        QTest::newRow("text yes with a leading blank") << R"(" yes")" << -1;
        QTest::newRow("text On") << R"("On")" << 1;
        QTest::newRow("text 1") << R"("1")" << 1;
        QTest::newRow("text OFF") << R"("OFF")" << 0;
        QTest::newRow("text no") << R"("no")" << 0;
        QTest::newRow("text 0") << R"("0")" << 0;
        QTest::newRow("text maybe") << R"("maybe")" << -1;
        QTest::newRow("list") << "[true]" << -1;
    }
    void asBool()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        // Keeps a missing value (nullopt) apart from a JSON null, which is parsed; both must give
        // nothing.
        const auto json = value.isEmpty() ? std::nullopt : std::optional(Json::parse(value.toStdString()));
        // The gs:: prefix is needed, as this slot has the same name and would hide the function.
        const std::optional<bool> result = gs::asBool(json);
        QCOMPARE(result ? int(*result) : -1, expected);
    }
};

QTEST_GUILESS_MAIN(TestDisplayScale)
#include "tst_display_scale.moc"
