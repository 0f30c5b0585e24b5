// The cue the guest sees while the screen may be out of date: where it is
// shown, that it reads at 7:1 on what is behind it in every preset and
// theme (and with the brand the display ships with), and that the home
// screen shows and takes it away as the live link's freshness changes,
// without rebuilding the rest of the screen.
#include "composition.h"
#include "design_fixture.h"
#include "home/home_choice.h"
#include "home/order_view.h"
#include "home/screen_home_model.h"
#include "home/stale_cue_view.h"
#include "json_test_support.h"
#include "services/service_app_context.h"
#include "services/service_display_scale.h"
#include "services/service_live_freshness.h"
#include "test_support.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/vorlek_platform.h"

#include <QSignalSpy>
#include <QTest>

using namespace gs;
using namespace std::chrono_literals;

namespace {

const char *const kOrder = R"({"orderOpened": true, "order": {"id": "o-1", "status": "New", "orderItems": [
    {"itemType": 1, "primary": {"name": "Капучино", "quantity": "1", "price": "220", "cost": "220", "modifiers": []},
     "modifiers": []}]}})";

// kOrder with `extra` merged into its order, and `top` into the context.
QString context(const QString &extra = {}, const QString &top = {})
{
    Json json = test::json(QString::fromUtf8(kOrder));
    const Json order = extra.isEmpty() ? Json::object() : test::json(extra);
    for (const auto &[key, value] : order.items())
        json["order"][key] = value;
    const Json around = top.isEmpty() ? Json::object() : test::json(top);
    for (const auto &[key, value] : around.items())
        json[key] = value;
    return QString::fromStdString(json.dump());
}

QColor behind(const StaleCueView &cue, const DesignSnapshot &design)
{
    return cue.backdrop.alpha() > 0 ? cue.backdrop : HomeLook::decide(design).background;
}

} // namespace

class TstStaleCue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownWhere_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("shown");
        const QString idle = QStringLiteral("{\"greetingPromoImages\": [\"https://img/a.png\"]}");
        const QString client = context(QStringLiteral(R"({"client": {"name": "Анна", "points": 1500}})"));
        const QString prompt = context({}, QStringLiteral(R"({"currentPosScreen": "OrderPayScreen"})"));
        const QString paid = context(QStringLiteral(R"({"status": "Closed"})"));
        QTest::newRow("idle") << idle << true << false;
        QTest::newRow("no context yet") << QString() << true << true;
        QTest::newRow("order") << context() << true << true;
        QTest::newRow("client card") << client << true << true;
        QTest::newRow("payment prompt") << prompt << true << false;
        QTest::newRow("paid") << paid << true << false;
        QTest::newRow("order, current") << context() << false << false;
        QTest::newRow("client card, current") << client << false << false;
        QTest::newRow("idle, current") << idle << false << false;
    }

    void shownWhere()
    {
        QFETCH(QString, context);
        QFETCH(bool, stale);
        QFETCH(bool, shown);
        test::DesignFixture d;
        std::optional<AppContext> held;
        if (!context.isEmpty())
            held = AppContext::fromJson(test::json(context));
        const AppContext *shownContext = held ? &*held : nullptr;
        const QStringList images = held ? held->greetingPromoImages : QStringList();
        const HomeChoice choice = HomeChoice::choose(shownContext, images, {});
        const bool paid = held && held->order && held->order->isPayed();
        const StaleCueView cue = StaleCueView::build(d.snapshot(), choice, paid, stale);
        QCOMPARE(cue.shown, shown);
        // Hidden or not, it keeps what it says, so that it fades out whole.
        QCOMPARE(cue.text, QStringLiteral("Обновляем данные…"));
        QVERIFY(cue.dot > 0);
    }

    // On the column itself where the text reaches 7:1 there, else on a
    // backdrop of its own that it reaches 7:1 on.
    void readsAtSevenToOne_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("shippedBrand");
        for (const bool brand : {false, true})
            for (const char *preset : {"basic", "classic", "modern"})
                for (const char *theme : {"light", "dark"})
                    QTest::addRow("%s %s%s", preset, theme, brand ? " shipped brand" : "")
                        << QString::fromLatin1(preset) << QString::fromLatin1(theme) << brand;
    }

    void readsAtSevenToOne()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(bool, shippedBrand);
        test::DesignFixture d;
        if (shippedBrand) {
            const auto shipped = VorlekPlatform::current().loadAsset(QStringLiteral("assets/build_config.json"));
            QVERIFY(shipped);
            const Json brand = Json::parse(shipped->toStdString())["general_config"]["config"];
            d.setGeneralDesign(QString::fromStdString(brand.dump()));
        }
        d.design().setDesignConfigType(preset);
        d.design().setDesignConfigColor(theme);
        const DesignSnapshot design = d.snapshot();
        const StaleCueView cue = StaleCueView::build(design, HomeChoice{}, false, true);
        QVERIFY(cue.shown);
        const QColor under = behind(cue, design);
        QVERIFY2(contrastRatio(cue.style.color, under) >= StaleCueView::kContrast - 1e-9,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(cue.style.color.name(), under.name()).arg(contrastRatio(cue.style.color, under))));
        // The count of the lines above, in the same row, is the same kind of
        // text: the cue is never the louder voice by size.
        QCOMPARE(cue.style.style, OrderLook::decide(design).moreAbove.style);
    }

    // A brand column of a mid tone lets no text read at 7:1 on it: the cue
    // brings a backdrop of the column's own hue, moved just far enough.
    void midToneColumnTakesABackdrop()
    {
        test::DesignFixture d;
        d.setGeneralDesign(QStringLiteral(R"({"preset": "basic", "color_theme": "light", "design_config_basic": {"plain_1": "808080"}})"));
        d.design().setDesignConfigType(QStringLiteral("basic"));
        d.design().setDesignConfigColor(QStringLiteral("light"));
        const DesignSnapshot design = d.snapshot();
        const QColor column = HomeLook::decide(design).background;
        QCOMPARE(column, QColor(0x80, 0x80, 0x80));
        const StaleCueView cue = StaleCueView::build(design, HomeChoice{}, false, true);
        QVERIFY(cue.backdrop.alpha() == 255);
        QVERIFY(cue.backdrop != column);
        QVERIFY(contrastRatio(cue.style.color, cue.backdrop) >= StaleCueView::kContrast - 1e-9);
        QVERIFY(cue.paddingX > 0 && cue.paddingY > 0);
    }

    // The home screen follows the live link's freshness as the display
    // wires it: the cue alone changes while the screen stays as drawn, and
    // the catch-up context takes it away.
    void homeScreenFollowsFreshness()
    {
        test::Fixture f;
        registry().registerLazySingleton<ServiceVorlekDesign>([] { return std::make_shared<ServiceVorlekDesign>(designLinks()); });
        registry().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        registry().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(contextChangeAnnouncer()); });
        registry().registerLazySingleton<ServiceLiveFreshness>([] { return liveFreshness(); });
        auto &contexts = registry().get<ServiceAppContext>();
        auto &freshness = registry().get<ServiceLiveFreshness>();
        ScreenHomeModel home(homeLinks());
        home.firstShown();
        freshness.linkConsuming();
        contexts.setContext(AppContext::fromJson(test::json(context())));
        QVERIFY(!home.staleCue().shown);

        QSignalSpy changed(&home, &ScreenHomeModel::changed);
        QSignalSpy cueChanged(&home, &ScreenHomeModel::staleCueChanged);
        freshness.linkDown();
        f.clock->advance(ServiceLiveFreshness::kGrace);
        QVERIFY(freshness.stale());
        QVERIFY(home.staleCue().shown);
        QCOMPARE(cueChanged.size(), 1);
        QCOMPARE(changed.size(), 0);

        // Rebuilt while still down (a picture that failed, a new design):
        // the cue stays.
        home.rebuild();
        QVERIFY(home.staleCue().shown);
        QCOMPARE(cueChanged.size(), 1);

        // Consuming again is not enough; the catch-up context is.
        freshness.linkConsuming();
        QVERIFY(home.staleCue().shown);
        contexts.setContext(AppContext::fromJson(test::json(context(QStringLiteral(R"({"number": "43"})")))));
        QVERIFY(!freshness.stale());
        QVERIFY(!home.staleCue().shown);
        QCOMPARE(cueChanged.size(), 2);
        QVERIFY(f.logged(QStringLiteral("Guest screen current again after 5 s")));
    }
};

QTEST_MAIN(TstStaleCue)
#include "tst_stale_cue.moc"
