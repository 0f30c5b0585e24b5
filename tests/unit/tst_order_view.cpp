// What the guest sees for one context, decided in C++: the mode and panels,
// the order lines as ready-to-draw texts, the price column, the summary with
// its colours by preset, and the lines updated in place.
#include "active_design.h"
#include "composition.h"
#include "design_fixture.h"
#include "home/greeting_view.h"
#include "home/home_choice.h"
#include "home/identity_view.h"
#include "home/order_rows_model.h"
#include "home/order_view.h"
#include "home/promo_view.h"
#include "home/screen_home_model.h"
#include "json_test_support.h"
#include "services/service_app_context.h"
#include "services/service_display_scale.h"
#include "services/service_terminals.h"
#include "test_support.h"
#include "tools/bounded_text.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/tools/vorlek_platform.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <tuple>

using namespace gs;

// Lets a test column carry the rows of scrollRestsOnAWholeRow through QVariant. It has to stand at
// global scope and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::vector<gs::OrderTextRow>)

namespace {

// Expected prices are put together with this constant, because a plain space in a literal looks
// the same in an editor but fails the comparison.
const QString nbsp = QString(QChar(0x00A0));

// Adds the three services that the view builders and ScreenHomeModel are tested with to the common
// fixture. A test that needs them creates one of these first and keeps it for its whole body.
struct ViewFixture : test::Fixture {
    ViewFixture()
    {
        registry().registerLazySingleton<ServiceVorlekDesign>([] { return std::make_shared<ServiceVorlekDesign>(designLinks()); });
        registry().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        registry().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(contextChangeAnnouncer()); });
    }
    // Hands out the registered service itself, so a preset or theme set through it is what the
    // next snapshot() reads.
    ServiceVorlekDesign &design() { return registry().get<ServiceVorlekDesign>(); }
    // Reads the design at the moment of the call. Set the preset and theme first; take a new
    // snapshot after changing them.
    DesignSnapshot snapshot() { return DesignSnapshot::of(design()); }
};

// One figure serves as both price and cost and is not multiplied by the quantity: the burger with
// quantity "2.000" and "1234.5" is expected to show 1234.50. Figures are passed as texts, so their
// digits reach the Decimal as written.
Json product(const char *name, const char *quantity, const char *cost, Json modifiers = Json::array())
{
    return Json{{"name", name}, {"quantity", quantity}, {"price", cost}, {"cost", cost}, {"modifiers", modifiers}};
}

// Shaped like a product but without a list of modifiers of its own. A quantity of "0" is a case of
// its own in orderLines: such a modifier shows only its name.
Json modifier(const char *name, const char *quantity, const char *cost)
{
    return Json{{"name", name}, {"quantity", quantity}, {"price", cost}, {"cost", cost}};
}

// The modifiers given here belong to the line, apart from those inside the product. The default
// secondary is a JSON null and then the key is left out altogether, which makes the line an
// unsplit one.
Json line(Json primary, Json modifiers = Json::array(), Json secondary = Json())
{
    Json j{{"itemType", 1}, {"primary", primary}, {"modifiers", modifiers}};
    if (!secondary.is_null())
        j["secondary"] = secondary;
    return j;
}

// The fields of extra are written over the defaults key by key, so a test may also replace the id,
// the status or the items. Only the top level is merged: a nested object such as loyalty replaces
// the former one whole.
Order orderOf(Json items, Json extra = Json::object())
{
    Json j{{"orderItems", items}, {"id", "o-1"}, {"status", "New"}};
    for (auto &[key, value] : extra.items())
        j[key] = value;
    return Order::fromJson(j);
}

// The demo's kinds of lines: modifiers of both sorts, a quantity 2, a split line.
Order demoOrder()
{
    // orderLines and priceColumnCoversEveryPrice address these lines by index: 0 is the soup, 1
    // the burger and 2 the split pizza. Adding a line in between, or a dearer one, changes what
    // they expect.
    return orderOf(Json::array({
        line(product("Суп [острый] дня", "1", "350")),
        line(product("Бургер [new]", "2.000", "1234.5", Json::array({modifier("Сыр", "1", "30")})),
             Json::array({modifier("Без лука", "1", "0"), modifier("Соус", "0", "15")})),
        line(product("Пицца", "1", "0"), Json::array(), product("Маргарита", "1", "12345.75", Json::array({modifier("Борт", "1", "99")}))),
    }));
}

// The design switched to the preset and theme of the current data row.
void usePresetOfRow(ViewFixture &f)
{
    // QFETCH looks in the current data row, so it works in a helper too, provided that the running
    // test's table has QString columns named preset and theme.
    QFETCH(QString, preset);
    QFETCH(QString, theme);
    f.design().setDesignConfigType(preset);
    f.design().setDesignConfigColor(theme);
}

// The service holding `context` (JSON; empty: none) after `failedImages` failed.
void holdContext(ServiceAppContext &service, const QString &context, const QStringList &failedImages)
{
    for (const QString &url : failedImages)
        service.addFailedImageUrl(url);
    // An empty text leaves the service without a context at all, which is a different case from an
    // empty JSON object.
    if (!context.isEmpty())
        service.setContext(AppContext::fromJson(test::json(context)));
}

// Gathers what the choice depends on from one service. The context goes in as a plain pointer and
// is null when none was set; the rows named "no context" go through that path.
HomeChoice chooseFor(const ServiceAppContext &service)
{
    return HomeChoice::choose(service.context().get(), service.getGreetingPromoImages(), service.getPromotions(), service.failedImageUrls());
}

} // namespace

// Slots come in pairs of a table and a test. Several tests share the table loyaltyTextsRead_data,
// which lists the preset and theme pairs, so a change to its columns or rows reaches them as well.
class TstOrderView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modeChoice_data()
    {
        // The context is JSON text, and the four flags are the expected parts of the HomeChoice.
        // idle stands for the mode; the other three are separate members that may be set within
        // the order mode.
        QTest::addColumn<QString>("context");
        QTest::addColumn<QStringList>("failedImages");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("promoBar");
        QTest::addColumn<bool>("paying");
        // A fragment rather than a whole object: the rows put it between braces with arg() and add
        // their own fields after it.
        const QString images = QString::fromUtf8("\"greetingPromoImages\": [\"https://img/a.png\"]");
        QTest::newRow("no context: empty anonymous order") << QString() << QStringList() << false << false << false << false;
        // Idle needs at least one usable picture and an order that is not opened. A missing
        // orderOpened counts the same as false, as the next row shows.
        QTest::newRow("images, orderOpened absent: idle") << QStringLiteral("{%1}").arg(images) << QStringList() << true << false
                                                          << false << false;
        QTest::newRow("images, orderOpened false: idle")
            << QString::fromUtf8("{%1, \"orderOpened\": false}").arg(images) << QStringList() << true << false << false << false;
        QTest::newRow("images, order opened: order")
            << QString::fromUtf8("{%1, \"orderOpened\": true}").arg(images) << QStringList() << false << false << false << false;
        // The only picture is among the failed ones, so none is left to show and the order takes
        // the screen although it is not opened.
        QTest::newRow("every image failed: order")
            << QString::fromUtf8("{%1, \"orderOpened\": false}").arg(images) << QStringList{QStringLiteral("https://img/a.png")} << false
            << false << false << false;
        // The status is still New here, so the screen's name alone brings up the payment.
        QTest::newRow("pay screen: payment over the order")
            << QString::fromUtf8("{\"orderOpened\": true, \"currentPosScreen\": \"OrderPayScreen\", \"order\": {\"status\": \"New\"}}")
            << QStringList() << false << false << false << true;
        // The screen's name is compared with regard to letter case, so this spelling does not
        // count as the pay screen.
        QTest::newRow("pay screen in other letter case: no payment")
            << QString::fromUtf8("{\"orderOpened\": true, \"currentPosScreen\": \"orderpayscreen\", \"order\": {\"status\": \"New\"}}")
            << QStringList() << false << false << false << false;
        // The Closed status is enough without a matching screen name, so payment has two
        // independent causes.
        QTest::newRow("other letter case but Closed: payment")
            << QString::fromUtf8("{\"orderOpened\": true, \"currentPosScreen\": \"orderpayscreen\", \"order\": {\"status\": \"Closed\"}}")
            << QStringList() << false << false << false << true;
        QTest::newRow("Closed with order opened: payment")
            << QString::fromUtf8("{%1, \"orderOpened\": true, \"order\": {\"status\": \"Closed\"}}").arg(images) << QStringList() << false
            << false << false << true;
        // An order that is not opened is decided first: with pictures at hand, even a Closed one
        // gives idle and no payment.
        QTest::newRow("Closed without opened order, with images: idle")
            << QString::fromUtf8("{%1, \"orderOpened\": false, \"order\": {\"status\": \"Closed\"}}").arg(images) << QStringList() << true
            << false << false << false;
        QTest::newRow("client: client card")
            << QString::fromUtf8("{\"orderOpened\": true, \"order\": {\"client\": {\"name\": \"Анна\"}}}") << QStringList() << false << true
            << false << false;
        // An empty list of promotions does not keep the bar away, since a single recommendation is
        // enough to fill it.
        QTest::newRow("no promotions, recommendations: promo bar")
            << QStringLiteral(
                   "{\"orderOpened\": true, \"order\": {\"loyalty\": {\"promotions\": [], \"recommendations\": [{\"name\": \"Кола\", \"price\": \"99\"}]}}}")
            << QStringList() << false << false << true << false;
        // A promotion whose picture failed is not shown; with no other promotion and no
        // recommendation the bar has nothing to hold.
        QTest::newRow("only promotion's image failed: no promo bar")
            << QString::fromUtf8("{\"orderOpened\": true, \"order\": {\"loyalty\": {\"promotions\": [{\"name\": \"2=1\", \"imageUrl\": \"https://img/p.png\"}]}}}")
            << QStringList{QStringLiteral("https://img/p.png")} << false << false << false << false;
    }

    void modeChoice()
    {
        QFETCH(QString, context);
        QFETCH(QStringList, failedImages);
        QFETCH(bool, idle);
        QFETCH(bool, client);
        QFETCH(bool, promoBar);
        QFETCH(bool, paying);
        ViewFixture f;
        // A service of the test's own, apart from the registered one: chooseFor reads the context,
        // the pictures and the failures from this object.
        ServiceAppContext service(contextChangeAnnouncer());
        holdContext(service, context, failedImages);
        const HomeChoice choice = chooseFor(service);
        // Compared as a truth value, so the table can keep a plain bool instead of a column of the
        // enum type.
        QCOMPARE(choice.mode == HomeChoice::Mode::idle, idle);
        QCOMPARE(choice.client, client);
        QCOMPARE(choice.promoBar, promoBar);
        QCOMPARE(choice.paying, paying);
    }

    // The left panel greets with the restaurant only where neither a card
    // nor the promo bar fills it: its logo and text, else its pictures; a
    // logo whose picture failed gives way to the text or the pictures.
    void leftPanelGreeting_data()
    {
        // logo, text and pictures are the expected GreetingChoice. In these rows pictures never
        // goes together with either of the others: they are the fallback for when neither a logo
        // nor a text is left.
        QTest::addColumn<QString>("context");
        QTest::addColumn<QStringList>("failedImages");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("pictures");
        const QString logo = QStringLiteral("https://img/logo.png");
        // The blanks around the logo's address are deliberate. The view must hand out the trimmed
        // address, and a failure reported for the trimmed address must still be matched to this
        // logo.
        const QString brand = QString::fromUtf8("\"greetingText\": \"Добро пожаловать\", \"greetingLogoImage\": \" %1 \"").arg(logo);
        const QString pictures = QStringLiteral("\"greetingPromoImages\": [\"https://img/a.png\"]");
        const QString order = QStringLiteral("\"orderOpened\": true, \"order\": {%1}");
        // Builds a context with an opened order, so that the mode is not idle and the left panel
        // is in play. Without a second argument the order's body is empty, which means no client
        // and no loyalty data.
        const auto open = [&](const QString &head, const QString &orderBody = QString()) {
            return QStringLiteral("{%1, %2}").arg(head, order.arg(orderBody));
        };
        QTest::newRow("no context: nothing to greet with") << QString() << QStringList() << false << false << false;
        QTest::newRow("logo and text") << open(brand) << QStringList() << true << true << false;
        // Pictures are at hand but stay unused as long as there is a logo or a text.
        QTest::newRow("logo and text before the pictures") << open(brand + QStringLiteral(", ") + pictures) << QStringList() << true
                                                           << true << false;
        QTest::newRow("failed logo: the text alone") << open(brand + QStringLiteral(", ") + pictures) << QStringList{logo} << false
                                                    << true << false;
        // With the logo failed and no text sent, the pictures get their turn; in the row above,
        // the text alone was enough to keep them back.
        QTest::newRow("failed logo, no text: the pictures")
            << open(QStringLiteral("\"greetingLogoImage\": \"%1\", %2").arg(logo, pictures)) << QStringList{logo} << false << false << true;
        // A text of blanks counts as no text, otherwise the panel would be taken by an empty
        // greeting.
        QTest::newRow("blank text, no logo: the pictures")
            << open(QStringLiteral("\"greetingText\": \"  \", %1").arg(pictures)) << QStringList() << false << false << true;
        // Failed pictures are left out here as in the idle mode, so the panel ends up with nothing
        // to show.
        QTest::newRow("pictures that all failed: nothing") << open(pictures) << QStringList{QStringLiteral("https://img/a.png")} << false
                                                           << false << false;
        QTest::newRow("client card fills it") << open(brand, QStringLiteral("\"client\": {\"name\": \"Анна\"}")) << QStringList() << false
                                              << false << false;
        // The anonymous greeting text makes a card, and a card leaves no room for the restaurant's
        // greeting.
        QTest::newRow("anonymous card fills it")
            << open(brand, QStringLiteral("\"loyalty\": {\"anonymousGreetingText\": \"Привет\"}")) << QStringList() << false << false << false;
        // Data for a code without a greeting text makes no card that fills the panel, so the logo
        // and text stay.
        QTest::newRow("anonymous card without a text: greeting")
            << open(brand, QStringLiteral("\"loyalty\": {\"anonymousQrData\": \"https://join\"}")) << QStringList() << true << true << false;
        QTest::newRow("promo bar fills it")
            << open(brand, QStringLiteral("\"loyalty\": {\"recommendations\": [{\"name\": \"Кола\", \"price\": \"99\"}]}")) << QStringList() << false
            << false << false;
    }

    void leftPanelGreeting()
    {
        QFETCH(QString, context);
        QFETCH(QStringList, failedImages);
        QFETCH(bool, logo);
        QFETCH(bool, text);
        QFETCH(bool, pictures);
        ViewFixture f;
        ServiceAppContext service(contextChangeAnnouncer());
        holdContext(service, context, failedImages);
        const HomeChoice choice = chooseFor(service);
        QCOMPARE(choice.greeting.logo, logo);
        QCOMPARE(choice.greeting.text, text);
        QCOMPARE(choice.greeting.pictures, pictures);

        // What the panel then draws: the trimmed logo address, the text
        // upper-cased by the design, the first picture; nothing when not shown.
        const GreetingPanelView view = GreetingPanelView::build(f.snapshot(), service.context().get(), choice.greeting,
                                                                service.getGreetingPromoImages(), HomeLook::decide(f.snapshot()).leftPanel);
        // The flags of the choice decide what the view holds. A part that was not chosen stays
        // empty even when the context has data for it, as in the rows where brand and pictures are
        // both sent.
        QCOMPARE(view.shown, logo || text || pictures);
        QCOMPARE(view.logoUrl, logo ? QStringLiteral("https://img/logo.png") : QString());
        QCOMPARE(view.text, text ? QStringLiteral("ДОБРО ПОЖАЛОВАТЬ") : QString());
        QCOMPARE(view.picture, pictures ? QStringLiteral("https://img/a.png") : QString());
    }

    // The greeting's sizes follow the panel, and its text reads on the panel
    // in every preset and theme.
    void greetingLook_data() { loyaltyTextsRead_data(); }
    // Builds the greeting on the panel colour that HomeLook gives for the row's preset and theme,
    // then compares a short text, a long one and a logo without text.
    void greetingLook()
    {
        ViewFixture f;
        usePresetOfRow(f);
        const AppContext context = AppContext::fromJson(
            test::json("{\"greetingText\": \"Привет\", \"greetingLogoImage\": \"https://img/logo.png\", \"orderOpened\": true}"));
        // The members are given in the order logo, text, pictures, so this asks for the first two.
        // The choice is made by hand here, since only the look is under test.
        const GreetingChoice both{true, true, false};
        const QColor fill = HomeLook::decide(f.snapshot()).leftPanel;
        const GreetingPanelView view = GreetingPanelView::build(f.snapshot(), &context, both, {}, fill);
        // The small allowance covers rounding in floating-point arithmetic: a colour adjusted to
        // just meet the bound may land a hair below it.
        QVERIFY(contrastRatio(view.textStyle.color, fill) >= kMinTextContrast - 1e-9);
        QVERIFY(view.logoWidth > 0 && view.logoWidth < 384 - 40);
        // The short text takes the style "name". The long one further down takes "medium", so the
        // style depends on the text and not only on the design.
        QCOMPARE(view.textStyle.style, f.snapshot().scaledStyle("name"));
        // A long text takes the smaller size rather than being cut.
        const AppContext wordy = AppContext::fromJson(test::json(
            "{\"greetingText\": \"Добро пожаловать в нашу семейную пельменную на Садовой, где лепят вручную с утра\"}"));
        QCOMPARE(GreetingPanelView::build(f.snapshot(), &wordy, GreetingChoice{false, true, false}, {}, fill).textStyle.style,
                 f.snapshot().scaledStyle("medium"));
        // The logo alone may stand taller than with the text under it.
        const GreetingPanelView alone = GreetingPanelView::build(f.snapshot(), &context, GreetingChoice{true, false, false}, {}, fill);
        // Both views come from the same context and panel, so the difference in height can only
        // come from leaving out the text.
        QVERIFY(alone.logoHeight > view.logoHeight);
    }

    void panelsShareTheWidth()
    {
        // The two shares add up to 540 + 484 = 1024, with 56 more on the left. With false the
        // halves are equal, and their actual size is left open.
        QCOMPARE(PanelFlex::of(true).left, 540);
        QCOMPARE(PanelFlex::of(true).right, 484);
        QCOMPARE(PanelFlex::of(false).left, PanelFlex::of(false).right);
    }

    // A peer's text is cut to its bound before anything lays it out: a
    // cut between graphemes, never inside a surrogate pair, with "…".
    void boundedTexts_data()
    {
        // maxChars counts UTF-16 units, as QString does, and includes the ellipsis. A cut text is
        // therefore at most maxChars long, and shorter where the cut has to move back.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short: as it is") << QStringLiteral("Суп") << 10 << QStringLiteral("Суп");
        // Seven characters within a bound of seven: nothing is cut and no ellipsis is added.
        QTest::newRow("exactly the bound") << QStringLiteral("Суп дня") << 7 << QStringLiteral("Суп дня");
        // Five letters for a bound of four: one place goes to the ellipsis, so three letters stay.
        QTest::newRow("one over") << QStringLiteral("абвгд") << 4 << QStringLiteral("абв\u2026");
        // The bound of 4 leaves 3 units before the ellipsis, and the third would be the first half
        // of the pair. The cut moves back to 2 rather than leave half a character.
        QTest::newRow("a surrogate pair at the cut stays whole") << QStringLiteral("ab\U0001F600cd") << 4 << QStringLiteral("ab\u2026");
        // Four units would fit, but the fourth letter carries a combining accent as the fifth.
        // Letter and accent are one grapheme, so both go and three letters stay.
        QTest::newRow("an accent stays on its letter") << QStringLiteral("абве\u0301жз") << 5 << QStringLiteral("абв\u2026");
        // Five characters fit, the last of them a blank. The blank is dropped before the ellipsis
        // is added, which leaves the four letters of the first word.
        QTest::newRow("no blank before the ellipsis") << QStringLiteral("один два три") << 6 << QStringLiteral("один\u2026");
        QTest::newRow("a million characters") << QString(1000000, QChar(0x0411)) << textBound::kGreeting
                                              << QString(textBound::kGreeting - 1, QChar(0x0411)) + QChar(0x2026);
    }
    void boundedTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, shown);
        QCOMPARE(boundedText(text, maxChars), shown);
    }

    // Every text of a context that a guest reads, a million characters
    // long, is shown as its bound's worth and "…".
    void guestTextsAreBounded_data()
    {
        // where is a key of the map in guestTextsAreBounded(), and the two lists must match. bound
        // is the limit of that kind of text, with the ellipsis included.
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("bound");
        for (const char *name : {"dish", "modifier", "order number", "client name", "paid client name", "recommendation",
                                 "promotion tag"})
            QTest::newRow(name) << QString::fromLatin1(name) << textBound::kName;
        for (const char *greeting : {"greeting", "client message", "anonymous greeting", "anonymous loyalty text"})
            QTest::newRow(greeting) << QString::fromLatin1(greeting) << textBound::kGreeting;
        QTest::newRow("promotion") << QStringLiteral("promotion") << textBound::kPromotionName;
    }
    void guestTextsAreBounded()
    {
        QFETCH(QString, where);
        QFETCH(int, bound);
        ViewFixture f;
        // An upper-case letter, so a design that upper-cases its texts leaves it alone and the
        // count at the end still finds it.
        const QChar letter(0x0411);
        const std::string huge = QString(1000000, letter).toStdString();
        Json sentProduct{{"name", huge}, {"quantity", "1"}, {"price", "10"}, {"cost", "10"}, {"modifiers", Json::array()}};
        const Json sentModifier{{"name", huge}, {"quantity", "1"}, {"price", "5"}, {"cost", "5"}};
        // The same huge text goes into each loyalty field at once, so a single context serves all
        // rows. The promotion also has a picture address.
        const Json loyalty{{"clientGreetingMessage", huge},
                           {"anonymousGreetingText", huge},
                           {"anonymousLoyaltyText", huge},
                           {"recommendations", Json::array({{{"name", huge}, {"price", "99"}}})},
                           {"promotions", Json::array({{{"name", huge}, {"tags", Json::array({huge})}, {"imageUrl", "https://img/p.png"}}})}};
        // The order is Closed only for the paid client's name, because the payment message belongs
        // to a paid order. The other rows keep it New, so that the usual cards are built.
        const Json order{{"orderItems", Json::array({{{"itemType", 1}, {"primary", sentProduct}, {"modifiers", Json::array({sentModifier})}}})},
                         {"id", "o-1"},
                         {"number", huge},
                         {"status", where == QLatin1String("paid client name") ? "Closed" : "New"},
                         {"client", {{"name", huge}}},
                         {"loyalty", loyalty}};
        const AppContext context = AppContext::fromJson(Json{{"greetingText", huge}, {"orderOpened", true}, {"order", order}});
        const DesignSnapshot design = f.snapshot();
        const OrderView view = OrderView::build(design, *context.order, RoundingRule::down);
        const IdentityView identity = IdentityView::build(design, &context);
        // Each entry is a function, so only the text named by the row is built. An at(0) on a list
        // that is empty in some other row's context would otherwise end that row too.
        const std::map<QString, std::function<QString()>> shown{
            {QStringLiteral("dish"), [&] { return view.rows.at(0).head.name; }},
            {QStringLiteral("modifier"), [&] { return view.rows.at(0).head.modifiers.at(0).name; }},
            {QStringLiteral("order number"), [&] { return view.title; }},
            {QStringLiteral("client name"), [&] { return identity.client.name; }},
            {QStringLiteral("paid client name"), [&] { return identity.payment.message; }},
            {QStringLiteral("client message"), [&] { return identity.client.message; }},
            {QStringLiteral("anonymous greeting"), [&] { return identity.anonym.greeting; }},
            {QStringLiteral("anonymous loyalty text"), [&] { return identity.anonym.loyaltyText; }},
            {QStringLiteral("greeting"),
             [&] { return GreetingPanelView::build(design, &context, GreetingChoice{false, true, false}, {}, QColor(Qt::white)).text; }},
            {QStringLiteral("recommendation"),
             [&] { return RecommendationCardView::build(design, context.order->loyalty.recommendations.at(0), true).name; }},
            {QStringLiteral("promotion"), [&] { return PromoCardView::build(design, context.order->loyalty.promotions.at(0), true).nameView.text(); }},
            {QStringLiteral("promotion tag"),
             [&] { return PromoCardView::build(design, context.order->loyalty.promotions.at(0), true).tags.at(0).text; }},
        };
        // at() throws for a name missing from the map, so a misspelt row fails instead of passing
        // unchecked.
        const QString text = shown.at(where)();
        // One place of the bound belongs to the ellipsis, hence bound - 1. The letter is counted
        // in the whole text, which works for the order number because the word before it does not
        // contain this letter.
        QCOMPARE(text.count(letter), bound - 1);
        // The ellipsis must follow the letter directly, which shows that the sent text was cut and
        // not something around it. On failure only the last 40 characters are printed, not the
        // whole text.
        QVERIFY2(text.contains(QString(letter) + QChar(0x2026)), qPrintable(text.right(40)));
    }

    void productNames_data()
    {
        // Notes in square brackets are taken out of a dish's name, and what remains has single
        // blanks between words and none at either end.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("inner note keeps the words apart") << "Суп [острый] дня" << "Суп дня";
        // Nothing but the note separates the two words, so it must give way to a blank; simply
        // deleting it would join them into one.
        QTest::newRow("note glued to words") << "Суп[острый]дня" << "Суп дня";
        QTest::newRow("trailing note") << "Бургер [new]" << "Бургер";
        QTest::newRow("leading note") << "[хит] Бургер" << "Бургер";
        // Tabs and double blanks shrink to one blank as well, including those that the sender
        // wrote outside the notes.
        QTest::newRow("two notes and blanks") << "  Чай [зел.]\t[большой]  с  мятой " << "Чай с мятой";
        // Without a closing bracket there is no telling where a note ends, so the name is kept
        // whole instead of losing its tail.
        QTest::newRow("unclosed bracket stays") << "Суп [острый" << "Суп [острый";
    }

    void productNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanProductName(name), cleaned);
    }

    void orderLines()
    {
        ViewFixture f;
        // Set before the first snapshot, so that the colours expected below are those of a known
        // preset and do not hang on the default one.
        f.design().setDesignConfigType(QStringLiteral("classic"));
        const OrderView view = OrderView::build(f.snapshot(), demoOrder(), RoundingRule::down);
        QCOMPARE(view.rows.size(), size_t(3));
        const OrderRow &soup = view.rows[0];
        // Two steps show here: the bracketed note is taken out and the design upper-cases the
        // rest.
        QCOMPARE(soup.head.name, QStringLiteral("СУП ДНЯ"));
        QVERIFY(soup.first && !soup.last);
        QCOMPARE(soup.head.quantity, QString()); // quantity 1 is not shown
        QCOMPARE(soup.head.price, QStringLiteral("350"));

        // The line's own modifiers, then its product's; a modifier of quantity 1 shows it.
        const OrderRow &burger = view.rows[1];
        QCOMPARE(burger.head.name, QStringLiteral("БУРГЕР"));
        // The quantity was sent as "2.000"; the zeros after the point are not shown.
        QCOMPARE(burger.head.quantity, QStringLiteral("2"));
        QCOMPARE(burger.head.price, QStringLiteral("1") + nbsp + QStringLiteral("234.50"));
        // Two modifiers of the line and one of the product. Indexes 0 and 1 below are the line's,
        // and index 2 is the cheese sent inside the product.
        QCOMPARE(burger.head.modifiers.size(), size_t(3));
        const OrderModifierRow &free = burger.head.modifiers[0];
        QCOMPARE(free.name, QStringLiteral("БЕЗ ЛУКА"));
        QCOMPARE(free.quantity, QStringLiteral("1"));
        // A free modifier shows a bare "0"; the plus sign comes only with a price above zero, as
        // for the cheese below.
        QCOMPARE(free.price, QStringLiteral("0"));
        // dark_1, where it reads on the mark of a new line too.
        QCOMPARE(free.priceColor, readableVariant(activeColor("dark_1").value(), view.look.arrivalMark));
        // The modifier was sent with a cost of 15, but a quantity of 0 hides it: the flag is off
        // and the text is empty too.
        QVERIFY(!burger.head.modifiers[1].showPrice); // quantity 0: name only
        QVERIFY(burger.head.modifiers[1].price.isEmpty());
        QCOMPARE(burger.head.modifiers[2].price, QStringLiteral("+ 30"));
        QCOMPARE(burger.head.modifiers[2].priceColor, activeColor("tertiary").value());

        // A split line: the head shows the name only, each half its own figures.
        const OrderRow &pizza = view.rows[2];
        QVERIFY(pizza.split && pizza.last);
        QCOMPARE(pizza.head.name, QStringLiteral("ПИЦЦА"));
        // The name in the head comes from the line's primary product, whose figures move to the
        // primary half. Showing them in both places would print them twice.
        QVERIFY(pizza.head.quantity.isEmpty() && pizza.head.price.isEmpty() && pizza.head.modifiers.empty());
        // A price of zero is still written for a half; only the head of a split line leaves its
        // price empty.
        QCOMPARE(pizza.primary.price, QStringLiteral("0"));
        QCOMPARE(pizza.secondary.name, QStringLiteral("МАРГАРИТА"));
        QCOMPARE(pizza.secondary.price, QStringLiteral("12") + nbsp + QStringLiteral("345.75"));
        QCOMPARE(pizza.secondary.modifiers.size(), size_t(1));
        QCOMPARE(pizza.secondary.modifiers[0].price, QStringLiteral("+ 99"));
    }

    // Every price box that is built counts, halves and modifiers included, so
    // the column is as wide as its widest text, here the second half's price.
    void priceColumnCoversEveryPrice()
    {
        ViewFixture f;
        const OrderView view = OrderView::build(f.snapshot(), demoOrder(), RoundingRule::down);
        // Measured with the font of productNumber, the style in which the prices are drawn;
        // another font would give another width. The currency sign takes part in the width, so it
        // is added to the text below.
        const QFontMetricsF metrics(fontOf(view.look.productNumber.style));
        const double widest = metrics.horizontalAdvance(view.rows[2].secondary.price + QStringLiteral(" ₽"));
        QVERIFY(view.priceWidth >= widest);
        // The upper limit keeps the column from growing without need: it may exceed the larger of
        // the widest text and the designed width only by the rounding up, less than one unit.
        QVERIFY(view.priceWidth < std::max(widest, std::ceil(f.snapshot().measure.w(70))) + 1);
        // Short prices keep the column at its designed 70.
        Order cheap;
        // Filled in by hand without JSON, so the fields not set here keep their defaults. "5" is
        // far narrower than the designed width.
        OrderItem line;
        line.primary.name = QStringLiteral("Вода");
        line.primary.quantity = Decimal::parse(QStringLiteral("1"));
        line.primary.cost = Decimal::parse(QStringLiteral("5"));
        cheap.orderItems.push_back(line);
        QCOMPARE(OrderView::build(f.snapshot(), cheap, RoundingRule::down).priceWidth, std::ceil(f.snapshot().measure.w(70)));
        // Without lines there are no price boxes, so the width is 0 and not the designed minimum.
        // The log text just below writes that 0 as null.
        QCOMPARE(OrderView::build(f.snapshot(), Order{}, RoundingRule::down).priceWidth, 0.0);
        QCOMPARE(fullCreatedText(0), QStringLiteral("Orders fullCreated maxWidth[null]"));
        QCOMPARE(fullCreatedText(64), QStringLiteral("Orders fullCreated maxWidth[64.0]"));
    }

    // Where the list rests at its newest line: never with a row cut under
    // the title bar, a line's head first, and the newest dish always seen.
    void scrollRestsOnAWholeRow_data()
    {
        using Heads = std::vector<double>;
        using Rows = std::vector<OrderTextRow>;
        // heads holds the top of each line and rows each single text row, modifiers included. The
        // plain end is content - viewport, and rest is where the list should stop instead.
        QTest::addColumn<Heads>("heads");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("viewport");
        QTest::addColumn<double>("rest");
        // Text rows 20 high every 40 from `from`, the margin above them is 5.
        const auto rowsFrom = [](double from, double to) {
            // The end is exclusive: from 0 to 120 gives the rows 0..20, 40..60 and 80..100.
            Rows rows;
            for (double top = from; top < to; top += 40)
                rows.push_back(OrderTextRow{top, top + 20});
            return rows;
        };
        // The content of 120 is shorter than the view of 300. The plain end would be negative, so
        // the list stays at its top.
        QTest::newRow("fits: top") << Heads{0, 40, 80} << rowsFrom(0, 120) << 120.0 << 300.0 << 0.0;
        // The plain end is 240 - 160 = 80, which is the head of the second line. Nothing is cut
        // there, so there is no reason to move on.
        QTest::newRow("end exactly on a head") << Heads{0, 80, 160} << rowsFrom(0, 240) << 240.0 << 160.0 << 80.0;
        // The plain end (150) leaves the second line's modifiers without
        // their dish; the next head is 10 further, within a third.
        QTest::newRow("next head near") << Heads{0, 80, 160, 240} << rowsFrom(0, 320) << 310.0 << 160.0 << 160.0;
        // A line of many modifiers: its successor's head is too far; the
        // end (210) cuts the row at 200..220: rest 5 above the next row.
        QTest::newRow("cut row: next row") << Heads{0, 400} << rowsFrom(0, 440) << 410.0 << 200.0 << 235.0;
        // The end (230) falls between two rows: nothing is cut, stay.
        QTest::newRow("between rows: plain end") << Heads{0, 400} << rowsFrom(0, 440) << 430.0 << 200.0 << 230.0;
        // The newest line alone is taller than the view: its dish on top.
        QTest::newRow("newest taller than the view") << Heads{0, 100} << rowsFrom(0, 600) << 600.0 << 200.0 << 100.0;
        // A cut row with no row near enough: the newest line stays whole.
        QTest::newRow("nothing near: plain end") << Heads{0, 400} << Rows{{0, 20}, {350, 390}, {400, 420}} << 460.0 << 100.0
                                                 << 360.0;
        // Neither list has an element to look at, so the function must return before it reads a
        // last head.
        QTest::newRow("no lines") << Heads{} << Rows{} << 0.0 << 300.0 << 0.0;
    }
    void scrollRestsOnAWholeRow()
    {
        QFETCH(std::vector<double>, heads);
        QFETCH(std::vector<OrderTextRow>, rows);
        QFETCH(double, content);
        QFETCH(double, viewport);
        QFETCH(double, rest);
        // The last argument is the margin above a row. It is left free only when resting on a
        // plain row, 240 - 5 = 235; when resting on a head, the target is the head itself, as with
        // 160.
        QCOMPARE(orderScrollTarget(heads, rows, content, viewport, 5), rest);
    }

    void linesAboveAreTold()
    {
        // Four heads, 100 apart. A head counts as above only when it is strictly less than the
        // offset: at 200 the third line starts right at the top edge and is still in view, so the
        // answer stays 2.
        const std::vector<double> heads{0, 100, 200, 300};
        QCOMPARE(orderLinesAbove(heads, 0), 0);
        // With nothing above there is no cue at all, rather than one that says 0.
        QCOMPARE(orderMoreAboveText(orderLinesAbove(heads, 0)), QString());
        // A line whose head is scrolled away counts, even with its modifiers in view.
        QCOMPARE(orderLinesAbove(heads, 150), 2);
        QCOMPARE(orderLinesAbove(heads, 200), 2);
        QCOMPARE(orderMoreAboveText(2), QStringLiteral("\u2191 ещё 2"));
    }

    // An order of fifty thousand lines gets rows for its newest lines
    // alone; the cue counts the others, the sum and total every line. As it
    // grows, the oldest row leaves at the top and the new one comes in
    // marked at the end; a short order again has rows of all its lines.
    void longOrderBuildsItsNewestLines()
    {
        ViewFixture f;
        // The names are numbered from 1, so a name tells which line of the order a row was made
        // from. Each line costs 100, which makes the expected sums easy to follow.
        const auto orderOfLines = [](int lines) {
            Order order;
            for (int i = 0; i < lines; ++i) {
                OrderItem item;
                item.primary.name = QStringLiteral("Блюдо %1").arg(i + 1);
                item.primary.quantity = Decimal(1);
                item.primary.cost = Decimal(100);
                order.orderItems.push_back(std::move(item));
            }
            return order;
        };
        // Reads the names through data() and the role, the way a delegate gets them, so the order
        // of the model's rows is checked along with their texts.
        const auto names = [](const OrderRowsModel &model) {
            QStringList out;
            for (int i = 0; i < model.rowCount(); ++i)
                out << model.data(model.index(i), OrderRowsModel::NameRole).toString();
            return out;
        };
        const OrderView view = OrderView::build(f.snapshot(), orderOfLines(50000), RoundingRule::down);
        QCOMPARE(view.rows.size(), OrderView::kShownLines);
        QCOMPARE(view.linesLeftOut, 49900);
        QCOMPARE(view.rows.front().head.name, QStringLiteral("БЛЮДО 49901"));
        QCOMPARE(view.rows.back().head.name, QStringLiteral("БЛЮДО 50000"));
        QVERIFY(view.rows.front().first && view.rows.back().last);
        // 50000 lines of 100 make 5 000 000. A sum over the rows alone would be only 10 000.
        QCOMPARE(view.summary.costText, QStringLiteral("5") + nbsp + QStringLiteral("000") + nbsp + QStringLiteral("000"));
        QCOMPARE(view.summary.total, Decimal(5000000));
        // Two of the lines with rows are scrolled away as well.
        QCOMPARE(view.moreAboveText({0, 40, 80, 120}, 60), QStringLiteral("\u2191 ещё 49902"));
        // Nothing is left out and nothing is scrolled away, so both parts of the count are zero
        // and the cue is empty.
        QCOMPARE(OrderView::build(f.snapshot(), orderOfLines(3), RoundingRule::down).moreAboveText({0, 40, 80}, 0), QString());

        OrderRowsModel model;
        // The number of lines left out goes along with the rows. It rises from 49900 to 49901 in
        // the next update, which tells the model that its top row left and that the others only
        // moved up.
        model.setRows(view.rows, true, view.linesLeftOut);
        QCOMPARE(model.rowCount(), 100);
        const OrderView grown = OrderView::build(f.snapshot(), orderOfLines(50001), RoundingRule::down);
        // The spies start after the first filling, so they count only the signals of the single
        // update that follows.
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setRows(grown.rows, true, grown.linesLeftOut);
        QCOMPARE(model.rowCount(), 100);
        // A reset would make the views build their rows anew instead of moving the ones they have.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removals.size(), 1);
        // Arguments 1 and 2 of the signal are the first and last row removed: row 0 alone.
        QCOMPARE(removals.first().at(1).toInt(), 0);
        QCOMPARE(removals.first().at(2).toInt(), 0);
        QCOMPARE(inserts.size(), 1);
        // The removal comes off the count first: 99 rows are left, so the new row goes in at index
        // 99 and the model is back at 100.
        QCOMPARE(inserts.first().at(1).toInt(), 99);
        QCOMPARE(model.arrived(), 99);
        QCOMPARE(names(model).first(), QStringLiteral("БЛЮДО 49902"));
        QCOMPARE(names(model).last(), QStringLiteral("БЛЮДО 50001"));

        // The order shrinks from 50001 lines to 3, so nothing has arrived and no row is marked,
        // although these rows were not in the model before.
        model.setRows(OrderView::build(f.snapshot(), orderOfLines(3), RoundingRule::down).rows, true, 0);
        QCOMPARE(names(model), (QStringList{"БЛЮДО 1", "БЛЮДО 2", "БЛЮДО 3"}));
        QCOMPARE(model.arrived(), -1);
    }

    void title_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("title");
        QTest::newRow("number") << "{\"number\": \"42\"}" << "ЗАКАЗ 42";
        // Without a number only the word is left, with no blank trailing after it.
        QTest::newRow("no number") << "{}" << "ЗАКАЗ";
    }

    void title()
    {
        QFETCH(QString, extra);
        QFETCH(QString, title);
        // A design of its own, no service registered: the builder reads only what it is handed.
        const DesignSnapshot design = DesignSnapshot::of(ServiceVorlekDesign(designLinks()));
        QCOMPARE(OrderView::build(design, orderOf(Json::array(), test::json(extra)), RoundingRule::down).title, title);
    }

    void summary_data()
    {
        // The cost column uses "_" for the no-break space. total is a plain number, parsed and
        // compared as a Decimal, so its form on the screen plays no part here.
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<RoundingRule>("rule");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("totalPrecision");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("discountPrefix");
        QTest::addColumn<int>("discountPrecision");
        // arg() fills every place marked %1, so price and cost get the same figure.
        const QString one = QString::fromUtf8("[{\"primary\": {\"name\": \"A\", \"quantity\": \"1\", \"price\": \"%1\", \"cost\": \"%1\"}}]");
        QTest::newRow("empty order") << "[]" << "{}" << RoundingRule::down << "0" << "0" << 0 << "0" << "" << 0;
        // 1500.5 - 0.5 = 1500, already whole, so the total needs no places. The discount of 0.5
        // needs two, which shows that the two precisions are found separately.
        QTest::newRow("1500.5 less 0.5, down")
            << one.arg(QStringLiteral("1500.5")) << "{\"discountAmount\": \"0.5\"}" << RoundingRule::down << "1_500.50" << "1500" << 0
            << "0" << "\u2014" << 2;
        // Rounding up turns 99.01 into 100, and the precision is taken from the rounded total: 0
        // and not 2. The cost above it keeps its cents.
        QTest::newRow("up 99.01") << one.arg(QStringLiteral("99.01")) << "{}" << RoundingRule::up << "99.01" << "100" << 0 << "0"
                                  << "" << 0;
        QTest::newRow("none 99.99") << one.arg(QStringLiteral("99.99")) << "{}" << RoundingRule::none << "99.99" << "99.99" << 2
                                    << "0" << "" << 0;
        QTest::newRow("none 1234.5") << one.arg(QStringLiteral("1234.5")) << "{}" << RoundingRule::none << "1_234.50" << "1234.5"
                                     << 2 << "0" << "" << 0;
        // The points spent are taken off like the discount: 1000 - 150 - 150 = 700. They are shown
        // without a fraction although sent as 150.0.
        QTest::newRow("points 150.0 and 150 off")
            << one.arg(QStringLiteral("1000")) << "{\"discountAmount\": \"150\", \"loyalty\": {\"orderPointsSpent\": 150.0}}"
            << RoundingRule::down << "1_000" << "700" << 0 << "150" << "\u2014" << 0;
        // The points are shown cut to 2.99 but enter the sum rounded to cents as 3.00, so the
        // total is exactly 10 - 3 = 7.
        QTest::newRow("points 2.999 enter as 3.00")
            << one.arg(QStringLiteral("10")) << "{\"loyalty\": {\"orderPointsSpent\": 2.999}}" << RoundingRule::none << "10" << "7"
            << 0 << "2.99" << "" << 0;
    }

    void summary()
    {
        QFETCH(QString, items);
        QFETCH(QString, extra);
        QFETCH(RoundingRule, rule);
        QFETCH(QString, cost);
        QFETCH(QString, total);
        QFETCH(int, totalPrecision);
        QFETCH(QString, points);
        QFETCH(QString, discountPrefix);
        QFETCH(int, discountPrecision);
        ViewFixture f;
        const OrderSummaryView s = OrderView::build(f.snapshot(), orderOf(test::json(items), test::json(extra)), rule).summary;
        QCOMPARE(s.costText, QString(cost).replace(QLatin1Char('_'), nbsp));
        QCOMPARE(s.total, Decimal::parse(total));
        // totalValue is the same total as a double, meant for counting; the Decimal in total stays
        // the exact one.
        QCOMPARE(s.totalValue, Decimal::parse(total).toDouble());
        QCOMPARE(s.totalPrecision, totalPrecision);
        QCOMPARE(s.pointsText, points);
        QCOMPARE(s.discountPrefix, discountPrefix);
        QCOMPARE(s.discountPrecision, discountPrecision);
        QCOMPARE(s.totalSeparator, nbsp);
    }

    // The total and the discount rest on texts made from the exact sum, and
    // count through reals only where those are exact: an amount past 2^53
    // never shows a neighbour of itself, nor "inf".
    void exactTotal_data()
    {
        // The costs are a list, so a row can make the sum grow past a double while its parts are
        // simple texts. Total and discount each have their own flag, as one may count while the
        // other does not.
        QTest::addColumn<QStringList>("costs");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<RoundingRule>("rule");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("totalCounts");
        QTest::addColumn<QString>("discountText");
        QTest::addColumn<bool>("discountCounts");
        // "_" stands for the no-break space.
        QTest::newRow("a normal order") << QStringList{"1234.5", "100"} << "34.5" << RoundingRule::none << "1_300 ₽" << true
                                        << "\u201434.50" << true;
        // The sum ends in 891.55 and is rounded down to 891. With thirty digits a double would
        // already be wrong in the digits before the point.
        QTest::newRow("thirty digits plus 1.00")
            << QStringList{"123456789012345678901234567890.55", "1.00"} << "0" << RoundingRule::down
            << "123_456_789_012_345_678_901_234_567_891 ₽" << false << "0" << true;
        QTest::newRow("2^53 + 1") << QStringList{"9007199254740993"} << "0" << RoundingRule::down << "9_007_199_254_740_993 ₽" << false
                                  << "0" << true;
        // Cost and discount both lie beyond 2^53 and a double cannot hold either of them, yet the
        // exact difference is 2. The total counts, the discount does not.
        QTest::newRow("a discount past a double")
            << QStringList{"9007199254740995"} << "9007199254740993" << RoundingRule::down << "2 ₽" << true
            << "\u20149 007 199 254 740 993" << false;
        QTest::newRow("320 digits") << QStringList{QString(320, QLatin1Char('9'))} << "0" << RoundingRule::down
                                    << QStringLiteral("99") + QStringLiteral("_999").repeated(106) + QStringLiteral(" ₽") << false << "0" << true;
    }

    void exactTotal()
    {
        QFETCH(QStringList, costs);
        QFETCH(QString, discount);
        QFETCH(RoundingRule, rule);
        QFETCH(QString, total);
        QFETCH(bool, totalCounts);
        QFETCH(QString, discountText);
        QFETCH(bool, discountCounts);
        ViewFixture f;
        Json items = Json::array();
        // Each cost becomes a line of its own. The UTF-8 copy lives until the end of the
        // statement, by when the JSON holds a copy of the text.
        for (const QString &cost : costs)
            items.push_back(line(product("A", "1", cost.toUtf8().constData())));
        // The discount goes in as a JSON string. As a JSON number it would pass through a double
        // and lose the very digits under test.
        const OrderSummaryView s =
            OrderView::build(f.snapshot(), orderOf(items, Json{{"discountAmount", discount.toStdString()}}), rule).summary;
        QCOMPARE(s.totalText, QString(total).replace(QLatin1Char('_'), nbsp));
        QCOMPARE(s.totalCounts, totalCounts);
        QCOMPARE(s.discountText, discountText);
        QCOMPARE(s.discountCounts, discountCounts);
    }

    // Colours by preset and theme, from the design's keys; classic's open
    // choices stand on the classic background and must read on it.
    void summaryColours_data()
    {
        // The last three columns are names of colours in the design, not colours, so the rows hold
        // for whatever palette the fixture loads.
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("discounted");
        QTest::addColumn<QString>("discountKey");
        QTest::addColumn<QString>("totalKey");
        QTest::addColumn<QString>("dividerKey");
        QTest::newRow("basic, discount") << "basic" << "light" << true << "green" << "plain_2" << "basic_2";
        QTest::newRow("basic, none") << "basic" << "light" << false << "basic_2" << "plain_2" << "basic_2";
        QTest::newRow("classic, discount") << "classic" << "dark" << true << "secondary" << "secondary" << "secondary";
        QTest::newRow("classic, none") << "classic" << "dark" << false << "basic_2" << "secondary" << "secondary";
        QTest::newRow("modern light, discount") << "modern" << "light" << true << "secondary" << "secondary" << "basic_3";
        QTest::newRow("modern light, none") << "modern" << "light" << false << "dark_1" << "secondary" << "basic_3";
        QTest::newRow("modern dark, discount") << "modern" << "dark" << true << "basic_1" << "basic_1" << "basic_1";
    }

    void summaryColours()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(bool, discounted);
        QFETCH(QString, discountKey);
        QFETCH(QString, totalKey);
        QFETCH(QString, dividerKey);
        ViewFixture f;
        f.design().setDesignConfigType(preset);
        f.design().setDesignConfigColor(theme);
        const Order order = orderOf(Json::array(), discounted ? Json{{"discountAmount", "100"}} : Json::object());
        const OrderSummaryView s = OrderView::build(f.snapshot(), order, RoundingRule::down).summary;
        const QColor behind = HomeLook::decide(f.snapshot()).background;
        // A zero discount may be dimmer than other texts, so it is held to a ratio of 3 instead of
        // the text bound. The expected colour has to be worked out with the same bound, or the two
        // would differ.
        const double needed = discounted ? kMinTextContrast : 3.0;
        QCOMPARE(s.discountColor, readableVariant(activeColor(discountKey.toStdString()).value(), behind, needed));
        QCOMPARE(s.totalStyle.color, readableVariant(activeColor(totalKey.toStdString()).value(), behind));
        // The divider is no text, so its colour is taken from the design without being adjusted
        // for contrast.
        QCOMPARE(s.dividerColor, activeColor(dividerKey.toStdString()).value());
        // No points are spent in this order, so they must look like a zero discount whether or not
        // there is a discount; the empty order supplies that colour.
        QCOMPARE(s.pointsColor, OrderView::build(f.snapshot(), Order{}, RoundingRule::down).summary.discountColor);
    }

    // The summary's amounts and labels and the modifiers' prices read on the
    // order column in every preset and theme; a zero may be dimmer, never
    // unreadable.
    void summaryReads_data() { loyaltyTextsRead_data(); }
    // summaryColours checks which colour is chosen; this one checks only that the result can be
    // read, for each preset and theme of the shared table.
    void summaryReads()
    {
        ViewFixture f;
        usePresetOfRow(f);
        const QColor behind = HomeLook::decide(f.snapshot()).background;
        const OrderSummaryView zero = OrderView::build(f.snapshot(), Order{}, RoundingRule::down).summary;
        // Built once and kept under a name, since the summary and the look used below are
        // references into it.
        const OrderView discountedOrder = OrderView::build(f.snapshot(), orderOf(Json::array(), Json{{"discountAmount", "100"}}), RoundingRule::down);
        const OrderSummaryView &discounted = discountedOrder.summary;
        const OrderLook &look = discountedOrder.look;
        // Each entry has a label for the failure message, the colour and the ratio it must reach.
        // Only the zero gets by with 3.0; the discount of 100 has to meet the full text bound.
        for (const auto &[what, colour, needed] : {std::tuple{"total", discounted.totalStyle.color, kMinTextContrast},
                                                  std::tuple{"cost", discounted.costColor, kMinTextContrast},
                                                  std::tuple{"label", discounted.labelColor, kMinTextContrast},
                                                  std::tuple{"discount", discounted.discountColor, kMinTextContrast},
                                                  std::tuple{"zero", zero.discountColor, 3.0},
                                                  std::tuple{"modifier price", look.modifierPrice, kMinTextContrast},
                                                  std::tuple{"added modifier price", look.modifierPricePositive, kMinTextContrast}})
            QVERIFY2(contrastRatio(colour, behind) >= needed - 1e-9,
                     qPrintable(QStringLiteral("%1 %2 on %3: %4").arg(QLatin1String(what), colour.name(), behind.name()).arg(contrastRatio(colour, behind))));
    }

    // The loyalty boxes' numbers and labels read on their fills in every
    // preset and theme, active or not.
    void loyaltyTextsRead_data()
    {
        // Also the table for greetingLook, summaryReads, linesReadWithTheShippedBrand and
        // arrivalMarkReads. Three presets by two themes make six rows, named for example "basic
        // light".
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *theme : {"light", "dark"})
                QTest::addRow("%s %s", preset, theme) << QString::fromLatin1(preset) << QString::fromLatin1(theme);
    }

    void loyaltyTextsRead()
    {
        ViewFixture f;
        usePresetOfRow(f);
        // Zero gives the boxes their inactive look and 1500 the active one. The promotions follow
        // along with 0 or 2, so both boxes change state together.
        for (int points : {0, 1500}) {
            const Order order = orderOf(Json::array(), Json{{"loyalty", {{"loyaltyEnabled", true}, {"bonusEarnEnabled", true},
                                                                          {"promotionsApplied", points ? 2 : 0},
                                                                          {"orderPointsEarned", points}}}});
            const OrderLoyaltyView v = OrderView::build(f.snapshot(), order, RoundingRule::down).loyalty;
            // Checked first, because the colours of a box that is not shown would prove nothing.
            QVERIFY(v.shown && v.pointsShown);
            QVERIFY2(contrastRatio(v.pointsText, v.pointsFill) >= kMinTextContrast - 0.01, qPrintable(QString::number(points)));
            QVERIFY2(contrastRatio(v.promotionsText, v.promotionsFill) >= kMinTextContrast - 0.01, qPrintable(QString::number(points)));
            // The plus sign belongs to points actually earned; a zero stands without it.
            QCOMPARE(v.pointsPrefix, points ? QStringLiteral("+ ") : QString());
        }
    }

    // A new line is inserted at the end; earlier lines keep their rows and
    // change only where their texts changed.
    void linesUpdateInPlace()
    {
        ViewFixture f;
        OrderRowsModel model;
        // The first two lines are the same in both orders. The third differs in quantity as well,
        // so its row can be told apart further down.
        const Order two = orderOf(Json::array({line(product("A", "1", "10")), line(product("B", "1", "20"))}));
        const Order three = orderOf(Json::array({line(product("A", "1", "10")), line(product("B", "1", "20")), line(product("C", "3", "5"))}));
        model.setRows(OrderView::build(f.snapshot(), two, RoundingRule::down).rows);
        // Created after the first filling, whose own inserts would otherwise be counted too.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setRows(OrderView::build(f.snapshot(), three, RoundingRule::down).rows);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserts.size(), 1);
        // Argument 1 is the first inserted row: index 2, behind the two rows that stay.
        QCOMPARE(inserts.first().at(1).toInt(), 2);
        // Only B changed: it is no longer the last line.
        QCOMPARE(changes.size(), 1);
        // A keeps its texts and its place at the top, so no change may be told for it. B loses its
        // flag as the last row to C.
        QCOMPARE(changes.first().first().toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(2), OrderRowsModel::QuantityRole).toString(), QStringLiteral("3"));

        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        model.setRows({});
        // The three rows leave in one removal, not in one signal for each.
        QCOMPARE(removals.size(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    // Only a line added to the order is marked as arrived, only the newest
    // of them, and only until the next update; changed lines and updates
    // that add nothing mark nothing, nor does a model told not to mark.
    void newestArrivalIsMarked()
    {
        ViewFixture f;
        // lastQuantity goes to the last name only. The comparison is made before the line is
        // added: with three names the third sees a size of 2, and 2 + 1 = 3.
        const auto rowsOf = [&](std::initializer_list<const char *> names, const char *lastQuantity = "1") {
            Json items = Json::array();
            for (const char *name : names)
                items.push_back(line(product(name, items.size() + 1 == names.size() ? lastQuantity : "1", "10")));
            return OrderView::build(f.snapshot(), orderOf(items), RoundingRule::down).rows;
        };
        // Collects every marked row instead of asking for one, so a second mark left behind would
        // show up as well.
        const auto arrivedRows = [](const OrderRowsModel &model) {
            QList<int> out;
            for (int i = 0; i < model.rowCount(); ++i)
                if (model.data(model.index(i), OrderRowsModel::ArrivedRole).toBool())
                    out << i;
            return out;
        };
        OrderRowsModel model;
        // Going from an empty model to one line counts as growth, so the very first line is marked
        // when marking is on.
        model.setRows(rowsOf({"A"}), true);
        QCOMPARE(arrivedRows(model), QList<int>{0});
        // Two lines at once: the newer one.
        model.setRows(rowsOf({"A", "B", "C"}), true);
        QCOMPARE(arrivedRows(model), QList<int>{2});

        // The same lines again (a design or scale rebuild): the mark is told gone.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setRows(rowsOf({"A", "B", "C"}), true);
        QCOMPARE(arrivedRows(model), QList<int>{});
        // Exactly one signal, for the row that lost its mark and with the role of the mark alone.
        // The other rows are the same as before and must not be redrawn.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 2);
        QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int>{OrderRowsModel::ArrivedRole});

        // A quantity changed: not an arrival.
        model.setRows(rowsOf({"A", "B", "C"}, "2"), true);
        QCOMPARE(arrivedRows(model), QList<int>{});
        // A line removed and another added in one update: the order grew not.
        model.setRows(rowsOf({"A", "C", "D"}), true);
        QCOMPARE(arrivedRows(model), QList<int>{});
        // Not marking: a still picture.
        model.setRows(rowsOf({"A", "C", "D", "E"}), false);
        QCOMPARE(arrivedRows(model), QList<int>{});
    }

    // Lines shown before the display is first shown (a picture) are drawn as
    // they stand; once shown, a line the cashier adds is marked.
    void arrivalsAreMarkedOnceShown()
    {
        // Follows one model through its two phases, before and after firstShown(), with the same
        // way of sending an order in both.
        ViewFixture f;
        ScreenHomeModel home(homeLinks());
        // Until first shown the model hears of no context: it is told to rebuild.
        const auto show = [&](Json items) {
            // Goes through the registered service, as that is where the model gets its context.
            // The order is turned back into JSON so that it arrives inside a whole context.
            registry().get<ServiceAppContext>().setContext(
                AppContext::fromJson(Json{{"orderOpened", true}, {"order", orderOf(items).toJson()}}));
        };
        show(Json::array({line(product("A", "1", "10"))}));
        // Setting the context does not reach the model yet, so without this call it would have no
        // rows to check.
        home.rebuild();
        QCOMPARE(home.orderRows()->rowCount(), 1);
        QCOMPARE(home.orderRows()->arrived(), -1);
        home.firstShown();
        // Being shown for the first time must not turn the line that was already there into an
        // arrival.
        QCOMPARE(home.orderRows()->arrived(), -1);
        show(Json::array({line(product("A", "1", "10")), line(product("B", "1", "20"))}));
        QCOMPARE(home.orderRows()->arrived(), 1);
    }

    // The mark is a tint of the brand's accent that every text of a line
    // still reads on, in every preset and theme, and that the guest can tell
    // from the column.
    // With the brand colours the display ships with (modern's orange
    // column), every text of an order line and of the summary still reads on
    // the column, and an arrival is still marked.
    void linesReadWithTheShippedBrand_data() { loyaltyTextsRead_data(); }
    void linesReadWithTheShippedBrand()
    {
        // This fixture is used instead of ViewFixture because the brand's own configuration has to
        // be put in place of the test design.
        test::DesignFixture d;
        const auto shipped = VorlekPlatform::current().loadAsset(QStringLiteral("assets/build_config.json"));
        // The file may fail to load. This check ends the test before the result is dereferenced
        // below.
        QVERIFY(shipped);
        const Json brand = Json::parse(shipped->toStdString())["general_config"]["config"];
        // The part wanted is nested two levels down in the file, so it is written back to text,
        // which is the form setGeneralDesign takes.
        d.setGeneralDesign(QString::fromStdString(brand.dump()));
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        // The same two steps as in usePresetOfRow, which accepts only a ViewFixture. They come
        // before the view is built, since that reads the design.
        d.design().setDesignConfigType(preset);
        d.design().setDesignConfigColor(theme);
        const OrderView view = OrderView::build(d.snapshot(), orderOf(Json::array(), Json{{"discountAmount", "100"}}), RoundingRule::down);
        const OrderLook &look = view.look;
        const QColor column = HomeLook::decide(d.snapshot()).background;
        // Six colours of the order lines and four of the summary. The order has a discount, so its
        // colour is held to the full bound and not to the lower one for a zero.
        for (const QColor &text : {look.productName.color, look.productNumber.color, look.modifierName.color, look.modifierNumber.color,
                                   look.modifierPrice, look.modifierPricePositive, view.summary.totalStyle.color, view.summary.costColor,
                                   view.summary.labelColor, view.summary.discountColor})
            QVERIFY2(contrastRatio(text, column) >= kMinTextContrast - 1e-9,
                     qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), column.name()).arg(contrastRatio(text, column))));
        QVERIFY2(look.arrivalMark != column, qPrintable(column.name()));
    }

    void arrivalMarkReads_data() { loyaltyTextsRead_data(); }
    void arrivalMarkReads()
    {
        ViewFixture f;
        usePresetOfRow(f);
        // The look is decided from the design alone, so no order is needed to learn the mark's
        // colour.
        const OrderLook look = OrderLook::decide(f.snapshot());
        const QColor column = HomeLook::decide(f.snapshot()).background;
        QVERIFY2(look.arrivalMark != column, qPrintable(column.name()));
        // The mark must be opaque: with a translucent one the texts would stand on a mixture with
        // the column, and the ratios below would be worked out against the wrong colour.
        QCOMPARE(look.arrivalMark.alpha(), 255);
        for (const QColor &text : {look.productName.color, look.productNumber.color, look.modifierName.color,
                                   look.modifierNumber.color, look.modifierPrice, look.modifierPricePositive})
            QVERIFY2(contrastRatio(text, look.arrivalMark) >= kMinTextContrast - 1e-9,
                     qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), look.arrivalMark.name()).arg(contrastRatio(text, look.arrivalMark))));
        // The quiet header stays as readable as the project's dim texts.
        QVERIFY(contrastRatio(look.modifiersHeader.color, look.arrivalMark) >= 3.0 - 1e-9);
    }

    void arrivalMarkGivesWayToTheTexts()
    {
        const QColor white(Qt::white);
        // Black text on white takes a strong tint of the first accent that is
        // not white; a mid grey text takes none.
        QColor tint(255, 0, 0);
        // The expected mark is red at a fifth of its strength over white, which comes to about
        // 255, 204, 204.
        tint.setAlphaF(0.20);
        // White comes first among the accents but equals the background and would not be seen, so
        // the red one is taken.
        QCOMPARE(arrivalMarkOf(white, {QColor(Qt::white), QColor(255, 0, 0)}, {QColor(Qt::black)}), blended(white, tint));
        // This grey has a ratio of about 4.54 to white, hardly more than reading needs, and a tint
        // would lower it. The result is then the background itself, which means no mark.
        QCOMPARE(arrivalMarkOf(white, {QColor(255, 0, 0)}, {QColor(0x76, 0x76, 0x76)}), white);
    }

    // One snapshot per context: the two-panel display logs its size, and the
    // price column is known at once.
    void rebuildLogsScreenParams()
    {
        ViewFixture f;
        // Gives the scale service a known size; the logged line is expected to repeat these two
        // numbers.
        registry().get<ServiceDisplayScale>().init(DisplayContext{QSizeF(1920, 1080), 1.0});
        ScreenHomeModel home(homeLinks());
        // Comes before the context is set, because until then the model does not hear of one.
        home.firstShown();
        QSignalSpy changed(&home, &ScreenHomeModel::changed);
        registry().get<ServiceAppContext>().setContext(AppContext::fromJson(
            Json{{"orderOpened", true}, {"order", orderOf(Json::array({line(product("A", "1", "10"))})).toJson()}}));
        // One context must lead to one signal. A second would mean that the screen was rebuilt
        // twice for the same change.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(home.orderRows()->rowCount(), 1);
        QVERIFY(f.logged(QStringLiteral("ScreenParams isWideScreen[true] width[1920.0] height[1080.0]")));
        QCOMPARE(f.messages().filter(QStringLiteral("Orders fullCreated maxWidth[")).size(), 2);
        QVERIFY(home.order().priceWidth > 0);
        // The logged width is compared with the one the model holds, as the number itself depends
        // on the fonts at hand.
        QVERIFY(f.logged(fullCreatedText(home.order().priceWidth)));

        // Idle: the two-panel display is not built, nothing is logged for it.
        const int logged = f.messages().filter(QStringLiteral("ScreenParams")).size();
        registry().get<ServiceAppContext>().setContext(
            AppContext::fromJson(Json{{"greetingPromoImages", Json::array({"https://img/a.png"})}}));
        QVERIFY(home.choice().mode == HomeChoice::Mode::idle);
        QCOMPARE(f.messages().filter(QStringLiteral("ScreenParams")).size(), logged);
    }

    void debugPayload()
    {
        ViewFixture f;
        ScreenHomeModel home(homeLinks());
        // Only the names, in their order: that alone is the same with and without data, while the
        // values differ.
        const auto names = [](const DebugPayload &p) {
            QStringList out;
            for (const DebugItem &item : p.getItems())
                out << item.name();
            return out;
        };
        // Nothing known yet: every item is there, each with its plain value.
        const DebugPayload empty = home.onDebugTap();
        QCOMPARE(empty.title(), QStringLiteral("ScreenHome"));
        // The order matters, since the context's item is fetched further down by its index 2.
        QCOMPARE(names(empty), (QStringList{"terminalId", "config", "context", "startPayloadData"}));
        // An empty filter lets everything through. The terminal's id is a text and shows as empty,
        // while the three objects that are not there yet show as null.
        QCOMPARE(empty.toFilteredText({}), QStringLiteral("\nScreenHome:\nterminalId: \nScreenHome:\nconfig: null"
                                                          "\nScreenHome:\ncontext: null\nScreenHome:\nstartPayloadData: null"));

        // The context's fields are the item's values, lists folded under their count.
        registry().get<ServiceAppContext>().setContext(AppContext::fromJson(
            Json{{"terminalId", "T-1"}, {"orderOpened", true}, {"order", orderOf(Json::array({line(product("A", "1", "10"))})).toJson()}}));
        const DebugPayload withContext = home.onDebugTap();
        QCOMPARE(names(withContext), names(empty));
        const DebugItem &context = withContext.getItems().at(2);
        // Searched by name, so the test does not depend on where the context puts this field. The
        // result is checked against end() before it is used.
        const auto terminal = std::find_if(context.values().begin(), context.values().end(),
                                           [](const DebugValue &v) { return v.name() == QLatin1String("terminalId"); });
        QVERIFY(terminal != context.values().end());
        QCOMPARE(terminal->value(), QStringLiteral("T-1"));
        QVERIFY(context.containsText(QStringLiteral("order")));
        // The filter matches a part of a name, so "order" also brings up orderOpened together with
        // its value.
        QVERIFY(withContext.toFilteredText(QStringLiteral("order")).contains(QStringLiteral("orderOpened: true")));

        // The overlay shows the terminal's configuration, never its settings PIN.
        f.storage();
        // The link that should supply a connection returns nothing, so the service has only the
        // data given to it below.
        auto terminals = std::make_shared<ServiceTerminals>(nullptr, terminalsLinks([] { return std::optional<ServiceTerminals::PluginConnection>(); }));
        registry().registerSingleton<ServiceTerminals>(terminals);
        terminals->setData(ConnectResponse::fromJson(
            Json{{"id", "c1"}, {"number", 7},
                 {"rabbit_mq_config", {{"user", "u"}, {"password", "broker-pw"}, {"vhost", "/"}, {"host", "127.0.0.1"}, {"port", "5672"}}},
                 {"config", {{"data", {{"session_timeout_minutes", 30}, {"settings_pin", "5150"}}}}},
                 {"attributes", Json::array()}, {"tasks", Json::array()}}));
        // The same model is asked again and now finds the terminals service, so the payload is put
        // together from the services at the moment of the call.
        const QString shown = home.onDebugTap().toFilteredText({});
        QVERIFY(shown.contains(QStringLiteral("\nsession_timeout_minutes: 30")));
        // The name of the setting stays in the list, so its presence can be seen, but the check
        // after it looks for the value in the whole text and must not find it.
        QVERIFY(shown.contains(QStringLiteral("\nsettings_pin: ")));
        QVERIFY(!shown.contains(QStringLiteral("5150")));
        QVERIFY(!shown.contains(QStringLiteral("broker-pw")));
    }
};

// The GUI variant is needed here: the builders measure texts with QFontMetricsF, and fonts exist
// only once there is a GUI application object.
QTEST_MAIN(TstOrderView)
#include "tst_order_view.moc"
