// The guest identity cards and the payment layer decided in C++: card
// heights, the points column, the message, the anonymous card's runs, the
// placeholder rules, the payment texts, gaps and points line, and the text
// colours this display chooses itself.
#include "active_design.h"
#include "home/identity_view.h"
#include "design_fixture.h"
#include "services/service_display_scale.h"
#include "test_support.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/color_contrast.h"

#include <QTest>

using namespace gs;

namespace {

// The no-break space expected between thousands, so that a balance such as 1 500 cannot wrap in
// the middle.
const QString nbsp = QString(QChar(0x00A0));

using IdentityFixture = test::DesignFixture;

// A display off the design canvas: the factors are not 1.
ServiceDisplayScale offCanvas()
{
    ServiceDisplayScale scale;
    // 1280 / 800 = 1.6 picks the 1024 x 768 canvas: the width factor is 1.25 and the height factor
    // 800 / 768, about 1.042. As they differ, a height scaled by the wrong factor fails: 416
    // becomes about 433.3 by height but 520 by width.
    scale.init(DisplayContext{QSizeF(1280, 800), 1.0});
    return scale;
}

// Lets a test write only the fields it is about. The item list and the id are added when the JSON
// lacks them; values given by the test are kept.
Order orderOf(const char *json)
{
    Json j = test::json(QString::fromUtf8(json));
    if (!j.contains("orderItems"))
        j["orderItems"] = Json::array();
    if (!j.contains("id"))
        j["id"] = "o-1";
    return Order::fromJson(j);
}

// Wraps an order in an app context with that order open, which is what the anonymous card is
// decided from. The client card and the payment layer take the order directly.
AppContext contextOf(const char *orderJson, const char *screen = "OrderScreen")
{
    AppContext context;
    context.currentPosScreen = QString::fromLatin1(screen);
    context.orderOpened = true;
    context.order = orderOf(orderJson);
    return context;
}

struct PluralCase {
    int count;
    const char *word;
};
// Russian plural forms follow the last digit: 1 and 21 take one form, 2 and 22 another, 5 a third.
// The two-digit counts show that the choice is not made on the whole number.
const PluralCase kPluralCases[] = {{1, "балл"}, {21, "балл"}, {22, "балла"}, {5, "баллов"}, {2, "балла"}};

} // namespace

// The functions under test take a design snapshot and an order and return plain view values, so
// nothing is drawn. There is no shared setup: each test makes its own fixture, changes the design
// where needed, and only then takes the snapshot.
class TstIdentityView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 416h with a message (here the recommendations title), 200h without.
    void clientCardHeight_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("message");
        // With recommendations and no promotions the fixed title is the message, and it carries
        // its own line break.
        QTest::newRow("recommendations, no promotions")
            << QStringLiteral(R"({"client": {"name": "Анна"}, "loyalty": {"recommendations": [{"name": "a"}, {"name": "b"}, {"name": "c"}]}})")
            << 416.0 << QStringLiteral("РЕКОМЕНДУЕМ\nПОПРОБОВАТЬ");
        QTest::newRow("greeting message")
            << QStringLiteral(R"({"client": {"name": "Анна"}, "loyalty": {"clientGreetingMessage": "Рады видеть"}})") << 416.0
            << QStringLiteral("РАДЫ ВИДЕТЬ");
        // A promotion beside the recommendations turns the title off, so the brand's greeting is
        // used, in upper case.
        QTest::newRow("recommendations and promotions: the greeting")
            << QStringLiteral(R"({"client": {"name": "Анна"}, "loyalty": {"recommendations": [{"name": "a"}], "promotions": [{"name": "p"}], "clientGreetingMessage": "Привет"}})")
            << 416.0 << QStringLiteral("ПРИВЕТ");
        // Without recommendations or greeting text the message is empty, and the card falls to its
        // short height.
        QTest::newRow("no message") << QStringLiteral(R"({"client": {"name": "Анна"}, "loyalty": {}})") << 200.0 << QString();
    }
    void clientCardHeight()
    {
        QFETCH(QString, order);
        QFETCH(double, height);
        QFETCH(QString, message);
        IdentityFixture f;
        const ServiceDisplayScale scale = offCanvas();
        // orderOf takes a raw pointer; the temporary UTF-8 array lives until the end of this
        // statement, long enough for the parse.
        const ClientCardView card = clientCardView(f.snapshot(DisplayMeasure::of(scale)), orderOf(order.toUtf8().constData()));
        QVERIFY(card.shown);
        // The expected height goes through the same scale object, so the rows can state plain
        // design heights.
        QCOMPARE(card.height, scale.scaleH(height));
        QCOMPARE(card.message, message);
        QCOMPARE(card.greeting, QStringLiteral("Привет,"));
        // The name is put in upper case while the greeting line before it keeps its own case.
        QCOMPARE(card.name, QStringLiteral("АННА"));
    }

    void noClientNoCard()
    {
        IdentityFixture f;
        // The greeting text is there on purpose: a message alone must not bring up the card, and a
        // hidden card must take no height.
        const ClientCardView card = clientCardView(f.snapshot(), orderOf(R"({"loyalty": {"clientGreetingMessage": "x"}})"));
        QVERIFY(!card.shown);
        QCOMPARE(card.height, 0.0);
    }

    void pointsColumnOnlyWhenEarning()
    {
        IdentityFixture f;
        // Both orders carry the same 1500 points and differ only in bonusEarnEnabled, so the flag
        // alone decides, not the balance.
        const ClientCardView on = clientCardView(f.snapshot(), orderOf(R"({"client": {"name": "a"}, "loyalty": {"bonusEarnEnabled": true, "clientPointsTotal": 1500}})"));
        QVERIFY(on.pointsShown);
        QCOMPARE(on.points, QStringLiteral("1") + nbsp + QStringLiteral("500"));
        QCOMPARE(on.pointsLabel, QStringLiteral("Баллов"));
        const ClientCardView off = clientCardView(f.snapshot(), orderOf(R"({"client": {"name": "a"}, "loyalty": {"bonusEarnEnabled": false, "clientPointsTotal": 1500}})"));
        QVERIFY(!off.pointsShown);
    }

    // The name is never the one that gives way: the points column takes what
    // the name leaves, down to half its width (its balance shrinks), and
    // goes under the name where even that does not fit. Widths as at 768
    // and 1024 wide: a 304- or 460-px row, 75 px of photo, 61 px between.
    void clientRow_data()
    {
        QTest::addColumn<double>("row");
        QTest::addColumn<double>("name");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("below");
        QTest::addColumn<double>("pointsWidth");
        // The room left for points is 460 - 75 - 61 - 150 = 174, more than the 120 they want, so
        // they keep their own width.
        QTest::newRow("1024, both at their size") << 460.0 << 150.0 << 120.0 << false << 120.0;
        // Points of 40 are widened to the minimum of 100 passed in the call below, which still
        // fits in the 174 left.
        QTest::newRow("1024, short points keep their minimum") << 460.0 << 150.0 << 40.0 << false << 100.0;
        // 304 - 75 - 61 - 100 leaves 68: under the minimum of 100 but not under its half, 50, so
        // the column stays beside the name and shrinks.
        QTest::newRow("768, the points shrink for the name") << 304.0 << 100.0 << 120.0 << false << 68.0;
        // Only 304 - 75 - 61 - 150 = 18 is left, less than 50, so the points move below and get
        // the whole row.
        QTest::newRow("768, a longer name puts them below") << 304.0 << 150.0 << 120.0 << true << 304.0;
        // The room left is negative here (-232); the width must still come out as the full row,
        // never below zero.
        QTest::newRow("a name longer than the row") << 304.0 << 400.0 << 120.0 << true << 304.0;
    }
    void clientRow()
    {
        QFETCH(double, row);
        QFETCH(double, name);
        QFETCH(double, points);
        QFETCH(bool, below);
        QFETCH(double, pointsWidth);
        const ClientRowLayout layout = clientRowLayout(row, 75, name, points, 100, 61);
        QCOMPARE(layout.pointsBelow, below);
        QCOMPARE(layout.pointsWidth, pointsWidth);
        // Side by side, the parts may fill the row exactly, as in the shrinking row: 75 + 100 + 61
        // + 68 = 304. Below the name the sum has no meaning and is not checked.
        if (!below)
            QVERIFY(75 + name + 61 + layout.pointsWidth <= row);
    }

    void anonymRuns()
    {
        IdentityFixture f;
        const AppContext context = contextOf(R"({"loyalty": {"anonymousGreetingText": "Добро пожаловать", "anonymousLoyaltyText": "Получите 500 баллов за 1 заказ"}})");
        const AnonymCardView card = anonymCardView(f.snapshot(), &context);
        QVERIFY(card.shown);
        QCOMPARE(card.height, f.snapshot().measure.h(208));
        QCOMPARE(card.greeting, QStringLiteral("ДОБРО ПОЖАЛОВАТЬ"));
        // The text is cut wherever digits begin or end, and true marks a digit run. Spaces stay
        // with the words, so joining the runs gives back the whole upper-case text.
        const std::vector<TextRun> expected{{QStringLiteral("ПОЛУЧИТЕ "), false}, {QStringLiteral("500"), true},
                                            {QStringLiteral(" БАЛЛОВ ЗА "), false}, {QStringLiteral("1"), true},
                                            {QStringLiteral(" ЗАКАЗ"), false}};
        QVERIFY(card.runs == expected);
        // The styled text must use the card's own accent for digits, written with its alpha as
        // #AARRGGBB.
        QVERIFY(card.loyaltyStyledText.contains(QStringLiteral("<font color=\"%1\">500</font>").arg(card.accent.name(QColor::HexArgb))));
        QVERIFY(card.qrData.isEmpty());
    }

    void runsEdges()
    {
        // Empty text gives no runs at all, not one empty run.
        QVERIFY(loyaltyRuns(QString()).empty());
        // Text that starts or ends with digits must not leave an empty word run at that end.
        const std::vector<TextRun> digitsOnly{{QStringLiteral("42"), true}};
        QVERIFY(loyaltyRuns(QStringLiteral("42")) == digitsOnly);
        const std::vector<TextRun> twoRuns{{QStringLiteral("1"), true}, {QStringLiteral(" и "), false}, {QStringLiteral("22"), true}};
        QVERIFY(loyaltyRuns(QStringLiteral("1 и 22")) == twoRuns);
        // Markup in a brand's text stays text.
        QCOMPARE(styledTextOf({{QStringLiteral("<b>"), false}}, Qt::black, Qt::red),
                 QStringLiteral("<font color=\"#ff000000\">&lt;b&gt;</font>"));
    }

    void anonymHidden()
    {
        IdentityFixture f;
        // A null context is valid input and means no card.
        QVERIFY(!anonymCardView(f.snapshot(), nullptr).shown);
        // QR data alone does not show the card; the same data with a greeting does, as the next
        // case proves.
        const AppContext qrOnly = contextOf("{\"loyalty\": {\"anonymousQrData\": \"https://example.com\"}}");
        QVERIFY(!anonymCardView(f.snapshot(), &qrOnly).shown);
        const AppContext withQr = contextOf("{\"loyalty\": {\"anonymousGreetingText\": \"Привет\", \"anonymousQrData\": \"https://example.com\"}}");
        const AnonymCardView card = anonymCardView(f.snapshot(), &withQr);
        QVERIFY(card.shown);
        QCOMPARE(card.qrData, QStringLiteral("https://example.com"));
        // The QR side is a single value and goes through measure.f, while the card height goes
        // through measure.h.
        QCOMPARE(card.qrSize, f.snapshot().measure.f(168));
    }

    void defaultPlaceholder()
    {
        IdentityFixture f;
        // The default picture and its two colour roles must be the same in each preset. Expected
        // colours are read inside the loop because they belong to the preset just set.
        for (const char *preset : {"basic", "classic", "modern"}) {
            f.design().setDesignConfigType(QString::fromLatin1(preset));
            const Order order = orderOf(R"({"client": {"name": "a"}})");
            const ProfileImageView view = ProfileImageView::decide(f.snapshot(), &order);
            QVERIFY(view.url.isEmpty());
            QCOMPARE(view.placeholderSource, QStringLiteral("qrc:/assets/images/profile_male.svg"));
            QVERIFY(view.placeholderSvg);
            // The built-in picture is tinted with basic_1 on a general fill. A placeholder from
            // the design turns this round: no tint, and basic_1 becomes the fill.
            QCOMPARE(view.placeholderTint, *activeColor("basic_1"));
            QCOMPARE(view.placeholderFill, *activeColor("general"));
        }
    }

    void ownPlaceholder_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("svg");
        // Only the last part of the path is kept and looked up among the bundled images, so
        // /avatars/neutral.SVG becomes neutral.SVG. The suffix test ignores case.
        QTest::newRow("neutral svg, any case") << QStringLiteral(R"({"avatar_placeholder_neutral": "/avatars/neutral.SVG"})")
                                                << QStringLiteral("qrc:/assets/images/neutral.SVG") << true;
        // A full web address is cut the same way, so the placeholder is not fetched from that
        // host. The .png suffix makes it a raster image.
        QTest::newRow("neutral raster") << QStringLiteral("{\"avatar_placeholder_neutral\": \"https://cdn/x/avatar.png\"}")
                                        << QStringLiteral("qrc:/assets/images/avatar.png") << false;
        // A female placeholder alone does not supply the picture, yet it counts as the design
        // having its own: the default file is used with the fill and missing tint of an own
        // placeholder.
        QTest::newRow("only female: the default path, untinted") << QStringLiteral(R"({"avatar_placeholder_female": "/f.png"})")
                                                                 << QStringLiteral("qrc:/assets/images/profile_male.svg") << true;
    }
    void ownPlaceholder()
    {
        QFETCH(QString, design);
        QFETCH(QString, source);
        QFETCH(bool, svg);
        IdentityFixture f;
        f.setGeneralDesign(design);
        const Order order = orderOf("{\"client\": {\"name\": \"a\", \"imageUrl\": \"https://photos/a.jpg\"}}");
        const ProfileImageView view = ProfileImageView::decide(f.snapshot(), &order);
        // The client's photo and the placeholder are decided together; having a photo address does
        // not leave the placeholder unset.
        QCOMPARE(view.url, QStringLiteral("https://photos/a.jpg"));
        QCOMPARE(view.placeholderSource, source);
        QCOMPARE(view.placeholderSvg, svg);
        // An invalid colour is how the view says that the picture keeps its own colours.
        QVERIFY(!view.placeholderTint.isValid());
        QCOMPARE(view.placeholderFill, *activeColor("basic_1"));
    }

    void paymentTexts_data()
    {
        // The points line needs a closed order, a client and more than 0 points, all at once. The
        // first rows each take one of these away. When the line is shown, the gaps change from 10
        // and 40 to 18 and 26.
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("earned");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("word");
        QTest::addColumn<double>("gapTitle");
        QTest::addColumn<double>("gapMessage");
        // Client and points are both present, so only the status holds the points line back.
        QTest::newRow("prompt") << QStringLiteral(R"({"status": "New", "client": {"name": "Анна"}, "loyalty": {"orderPointsEarned": 150}})")
                                << false << false << QStringLiteral("ОПЛАТА ЗАКАЗА") << QStringLiteral("Пожалуйста, оплатите заказ")
                                << QString() << QString() << 10.0 << 40.0;
        QTest::newRow("paid, no client") << QStringLiteral(R"({"status": "Closed", "loyalty": {"orderPointsEarned": 150}})") << true << false
                                         << QStringLiteral("ЗАКАЗ ОПЛАЧЕН") << QStringLiteral("Спасибо за заказ!") << QString() << QString()
                                         << 10.0 << 40.0;
        // An empty name still counts as a client: the points are shown, and only the message falls
        // back to the general thanks.
        QTest::newRow("paid, client without a name, 150")
            << QStringLiteral(R"({"status": "Closed", "client": {"name": ""}, "loyalty": {"orderPointsEarned": 150}})") << true << true
            << QStringLiteral("ЗАКАЗ ОПЛАЧЕН") << QStringLiteral("Спасибо за заказ!") << QStringLiteral("+150") << QStringLiteral(" баллов")
            << 18.0 << 26.0;
        QTest::newRow("paid, Анна, 150")
            << QStringLiteral(R"({"status": "Closed", "client": {"name": "Анна"}, "loyalty": {"orderPointsEarned": 150}})") << true << true
            << QStringLiteral("ЗАКАЗ ОПЛАЧЕН") << QStringLiteral("Анна, вам начислено") << QStringLiteral("+150") << QStringLiteral(" баллов")
            << 18.0 << 26.0;
        QTest::newRow("paid, named, 0 points")
            << QStringLiteral(R"({"status": "Closed", "client": {"name": "Анна"}, "loyalty": {"orderPointsEarned": 0}})") << true << false
            << QStringLiteral("ЗАКАЗ ОПЛАЧЕН") << QStringLiteral("Анна, вам начислено") << QString() << QString() << 10.0 << 40.0;
        // Adds one row for each plural form case; the count goes into the row name, the order JSON
        // and the expected number.
        for (const PluralCase &c : kPluralCases) {
            const int count = c.count;
            const char *word = c.word;
            QTest::newRow(qPrintable(QStringLiteral("%1 points").arg(count)))
                << QStringLiteral(R"({"status": "Closed", "client": {"name": "Анна"}, "loyalty": {"orderPointsEarned": %1}})").arg(count) << true
                << true << QStringLiteral("ЗАКАЗ ОПЛАЧЕН") << QStringLiteral("Анна, вам начислено") << QStringLiteral("+%1").arg(count)
                << QStringLiteral(" ") + QString::fromUtf8(word) << 18.0 << 26.0;
        }
    }
    void paymentTexts()
    {
        QFETCH(QString, order);
        QFETCH(bool, paid);
        QFETCH(bool, earned);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, number);
        QFETCH(QString, word);
        QFETCH(double, gapTitle);
        QFETCH(double, gapMessage);
        IdentityFixture f;
        const ServiceDisplayScale scale = offCanvas();
        const PaymentView view = paymentView(f.snapshot(DisplayMeasure::of(scale)), orderOf(order.toUtf8().constData()));
        QCOMPARE(view.paid, paid);
        QCOMPARE(view.earned, earned);
        QCOMPARE(view.title, title);
        QCOMPARE(view.message, message);
        QCOMPARE(view.pointsNumber, number);
        QCOMPARE(view.pointsWord, word);
        // The gaps are vertical distances, so they follow the height factor.
        QCOMPARE(view.gapAfterTitle, scale.scaleH(gapTitle));
        QCOMPARE(view.gapAfterMessage, scale.scaleH(gapMessage));
    }

    void paymentLooks()
    {
        IdentityFixture f;
        // Preset and theme are set before the snapshot is taken and before the expected colours
        // are read, so both sides describe the same design.
        f.design().setDesignConfigType(QStringLiteral("classic"));
        f.design().setDesignConfigColor(QStringLiteral("dark"));
        const PaymentView view = paymentView(f.snapshot(), orderOf(R"({"status": "Closed", "client": {"name": "a"}, "loyalty": {"orderPointsEarned": 3}})"));
        QColor scrim = *activeColor("superdark");
        // 204 of 255 is 80 % opacity, laid on the design's superdark colour.
        scrim.setAlpha(204);
        QCOMPARE(view.scrim, scrim);
        QCOMPARE(view.box, *activeColor("basic_3"));
        QCOMPARE(view.titleStyle.color, *activeColor("basic_2"));
        QCOMPARE(view.pointsNumberStyle.color, *activeColor("general"));
        // The success colour is not used as it stands but adjusted until it reads on the box, so
        // the expected value depends on the box colour too.
        QCOMPARE(view.success, readableVariant(*activeColor("success"), view.box));
        // 24/20 of the message's size, line height 1.1.
        QCOMPARE(*view.pointsNumberStyle.style.fontSize, *view.messageStyle.style.fontSize * 24.0 / 20.0);
        QCOMPARE(*view.pointsNumberStyle.style.height, 1.1);
    }

    // The colours the design leaves open, and every text of the cards, read on
    // the card fill plain_1 in every preset and theme.
    void textsReadOnTheCard()
    {
        IdentityFixture f;
        // Three presets by two themes make six designs, and each view is built afresh for each of
        // them.
        for (const char *preset : {"basic", "classic", "modern"}) {
            for (const char *theme : {"light", "dark"}) {
                f.design().setDesignConfigType(QString::fromLatin1(preset));
                f.design().setDesignConfigColor(QString::fromLatin1(theme));
                const QColor card = *activeColor("plain_1");
                // Names the design in the failure message, since a contrast check in a loop would
                // not tell which one failed.
                const QString where = QStringLiteral("%1 %2").arg(QLatin1String(preset), QLatin1String(theme));
                // 4.5:1 is the WCAG AA contrast minimum for normal text.
                QVERIFY2(contrastRatio(identityTextColor(f.snapshot()), card) >= 4.5, qPrintable(where));
                // Earning and a greeting message are both switched on so that the points and
                // message styles belong to parts the card really shows.
                const ClientCardView client =
                    clientCardView(f.snapshot(), orderOf(R"({"client": {"name": "a"}, "loyalty": {"bonusEarnEnabled": true, "clientGreetingMessage": "m"}})"));
                for (const StyledText *text : {&client.greetingStyle, &client.nameStyle, &client.pointsStyle, &client.messageStyle})
                    QVERIFY2(contrastRatio(text->color, client.fill) >= 4.5, qPrintable(where));
                // The loyalty text has a digit, so the accent colour has a run to apply to.
                const AppContext context = contextOf(R"({"loyalty": {"anonymousGreetingText": "g", "anonymousLoyaltyText": "t 1"}})");
                const AnonymCardView anonym = anonymCardView(f.snapshot(), &context);
                QVERIFY2(contrastRatio(anonym.greetingStyle.color, anonym.fill) >= 4.5, qPrintable(where));
                QVERIFY2(contrastRatio(anonym.loyaltyStyle.color, anonym.fill) >= 4.5, qPrintable(where));
                // The accent is large text: 3:1.
                QVERIFY2(contrastRatio(anonym.accent, anonym.fill) >= 3.0, qPrintable(where));
                // Readable is not enough: the colour must also come from the right design role,
                // which is plain_2 in the basic preset and basic_1 in the other two.
                if (QLatin1String(preset) == QLatin1String("basic"))
                    QCOMPARE(anonym.greetingStyle.color, *activeColor("plain_2"));
                else
                    QCOMPARE(anonym.greetingStyle.color, *activeColor("basic_1"));
                // The payment texts lie on their own box, not on the card fill, so they are
                // measured against that.
                const PaymentView payment = paymentView(f.snapshot(), orderOf(R"({"status": "Closed"})"));
                QVERIFY2(contrastRatio(payment.titleStyle.color, payment.box) >= 4.5, qPrintable(where));
                QVERIFY2(contrastRatio(payment.messageStyle.color, payment.box) >= 4.5, qPrintable(where));
                // The success mark's disc on the box, and its cut-out tick on the disc.
                QVERIFY2(contrastRatio(payment.success, payment.box) >= 4.5, qPrintable(where));
            }
        }
    }
};

// No window or screen is needed: the views are values, QColor works without a GUI application, and
// display sizes are passed in by hand.
QTEST_GUILESS_MAIN(TstIdentityView)
#include "tst_identity_view.moc"
