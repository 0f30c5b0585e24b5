/*
 * Feeds marked-up strings to ToolsRichText, and promotion names to Promotion::getNameTextItems,
 * and compares the resulting pieces in order. The splitting tests go through marked() and flatten
 * the result with itemsText(), so an expected value is one readable string. The span tests go one
 * step further and turn items into coloured, linked spans. For that they need a design service in
 * the registry before activeGeneral() is called, and the fixture has to stay alive around it.
 */
#include "composition.h"
#include "home/design_snapshot.h"
#include "json_test_support.h"
#include "models/app_context.h"
#include "test_support.h"
#include "vorlek_core/models/build_config.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/tools_rich_text.h"

#include <QTest>

using namespace gs;

namespace {

// "type:text|type:text" with the enumeration's names.
QString itemsText(const TextItems &items)
{
    QStringList out;
    for (const TextItem &item : items)
        out << text_item_type::name(item.type) + QLatin1Char(':') + item.text;
    // The args are not part of this string, so a test that cares about them has to compare them
    // separately.
    return out.join(QLatin1Char('|'));
}

// Runs the steps in the order the rows rely on. Hidden parts go first, so tags inside them never
// reach a splitter. Promo codes are cut out before colours because splitByColors leaves items that
// are not plain text alone, which keeps a colour tag inside a code literal. Both splitters change
// the list in place.
TextItems marked(const QString &text, bool promo, bool colors)
{
    TextItems items = ToolsRichText::prepareText(text);
    if (promo)
        ToolsRichText::splitByPromocode(items);
    if (colors)
        ToolsRichText::splitByColors(items);
    return items;
}

// Looks like an ordinary blank in a failure message but compares unequal to one, which is the
// difference the dish name rows test.
const QString nbsp = QStringLiteral("\u00a0");

// What the promotion view hands for promo codes and links: the active
// preset's general colour, white without one.
QColor activeGeneral()
{
    // Reads the registry at the time of the call, so the design service must be registered, and
    // any preset applied, beforehand.
    return DesignSnapshot::of(registry().get<ServiceVorlekDesign>()).colorIfAny("general").value_or(QColor(Qt::white));
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data. QFETCH
// finds a value by column name and type, so both must match the addColumn call.
class TstRichText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prepareText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A marker without a partner hides nothing and stays visible in the text.
        QTest::newRow("one hide left as it is") << "Акция !hide! для всех" << "Акция !hide! для всех";
        QTest::newRow("two hides across lines") << "Акция!hide! секрет\nещё строка!hide! для всех" << "Акция для всех";
        // The cut runs from the first marker to the last one, not pair by pair: b and c both
        // vanish although c stands after the second marker.
        QTest::newRow("first to last of three") << "a!hide!b!hide!c!hide!d" << "ad";
        // Only the lower-case marker counts, which leaves a single one here and so nothing to cut.
        QTest::newRow("case matters") << "a!HIDE!b!hide!c" << "a!HIDE!b!hide!c";
        QTest::newRow("line breaks kept") << "первая\nвторая" << "первая\nвторая";
        // The doubled backslash puts two characters, a backslash and an n, into the input; the
        // expected text holds one real line break.
        QTest::newRow("written backslash-n becomes a break") << "первая\\nвторая" << "первая\nвторая";
        QTest::newRow("carriage return inside hidden part") << "a!hide!b\r\nc!hide!d" << "ad";
    }
    void prepareText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const TextItems items = ToolsRichText::prepareText(text);
        // Before any splitting there is exactly one item, of type text and with empty args,
        // whatever was cut out.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first(), (TextItem{expected, TextItemType::text, {}}));
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("promo");
        QTest::addColumn<bool>("colors");
        QTest::addColumn<QString>("expected");
        // Unlike the hide marker, colour tags match in any case. The blanks next to the tags stay
        // with the plain pieces.
        QTest::newRow("colour, any case") << "Скидка @general@20%@GENERAL@ сегодня" << false << true
                                          << "text:Скидка |general:20%|text: сегодня";
        QTest::newRow("promo code") << "!code!SALE!code! на всё" << true << false << "promocode:SALE|text: на всё";
        // A pair with nothing between it would leave no piece at all, so the whole text is kept as
        // written, tags included.
        QTest::newRow("only tags") << "@GREEN@@GREEN@" << false << true << "text:@GREEN@@GREEN@";
        // Without a closing tag the colour runs to the end of the text.
        QTest::newRow("unmatched opening tag") << "до @ERROR@после" << false << true << "text:до |error:после";
        QTest::newRow("dangling tag at the end dropped") << "текст@HINT@" << false << true << "text:текст";
        QTest::newRow("whole text in one colour") << "@GENERAL@Скидка@GENERAL@" << false << true << "general:Скидка";
        QTest::newRow("whole text a promo code") << "!code!SALE!code!" << true << true << "promocode:SALE";
        // The outer tag looks for its own closing tag, and what lies between is not split again,
        // so the ERROR tags show up as text inside the green piece.
        QTest::newRow("nested tag stays literal") << "a @GREEN@b @ERROR@c@ERROR@ d@GREEN@ e" << false << true
                                                  << "text:a |green:b @ERROR@c@ERROR@ d|text: e";
        QTest::newRow("tag inside promo code stays") << "!code!@GREEN@X@GREEN@!code! и @GREEN@Y@GREEN@" << true << true
                                                     << "promocode:@GREEN@X@GREEN@|text: и |green:Y";
        QTest::newRow("v2 tags are their own") << "@GENERAL_V2@a@GENERAL_V2@@SECONDARY_V2@b@SECONDARY_V2@" << false << true
                                               << "generalV2:a|secondaryV2:b";
        // Each opening tag pairs with the nearest closing one. Pairing first with last, as the
        // hide marker does, would swallow the dash into one piece.
        QTest::newRow("two pieces of one colour") << "@DARK_1@a@DARK_1@-@DARK_1@b@DARK_1@" << false << true
                                                  << "dark_1:a|text:-|dark_1:b";
        QTest::newRow("every colour tag") << "@PLAIN_1@1@PLAIN_1@@PLAIN_2@2@PLAIN_2@@BASIC_1@3@BASIC_1@@BASIC_2@4@BASIC_2@"
                                             "@BASIC_3@5@BASIC_3@@DARK_2@6@DARK_2@@SUPERDARK@7@SUPERDARK@@LIGHT@8@LIGHT@"
                                             "@SECONDARY@9@SECONDARY@@TERTIARY@10@TERTIARY@@SUCCESS@11@SUCCESS@"
                                          << false << true
                                          << "plain_1:1|plain_2:2|basic_1:3|basic_2:4|basic_3:5|dark_2:6|superdark:7|light:8"
                                             "|secondary:9|tertiary:10|success:11";
        QTest::newRow("no markup") << "Просто текст" << true << true << "text:Просто текст";
        QTest::newRow("hidden part with tags") << "a!hide!@GREEN@x@GREEN@!hide!b" << true << true << "text:ab";
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(bool, promo);
        QFETCH(bool, colors);
        QFETCH(QString, expected);
        QCOMPARE(itemsText(marked(text, promo, colors)), expected);
    }

    void splitLeavesOtherKindsAndArgs()
    {
        // Both items carry the same kind of markup, but only the text item is split; the url item
        // keeps its tags and its args.
        TextItems items{TextItem{QStringLiteral("a@GREEN@b@GREEN@"), TextItemType::url, QStringLiteral("https://x")},
                        TextItem{QStringLiteral("c@GREEN@d@GREEN@"), TextItemType::text, {}}};
        ToolsRichText::splitByColors(items);
        QCOMPARE(itemsText(items), QStringLiteral("url:a@GREEN@b@GREEN@|text:c|green:d"));
        QCOMPARE(items.first().args, QStringLiteral("https://x"));
    }

    void textItemText()
    {
        const TextItem item{QStringLiteral("SALE"), TextItemType::promocode, {}};
        QCOMPARE(item.toString(), QStringLiteral("TextItem(text[SALE] type[TextItemType.promocode] args[])"));
        // The size and both ends pin the list, so adding or reordering colours has to be reflected
        // here.
        QCOMPARE(text_item_type::colors.size(), std::size_t(18));
        QCOMPARE(text_item_type::colors.front(), TextItemType::plain_1);
        QCOMPARE(text_item_type::colors.back(), TextItemType::hint);
        // The palette key is spelled differently from the enumeration's name: general_v2 here,
        // generalV2 in the split rows. A promo code has no key, as its colour is handed in by the
        // caller.
        QCOMPARE(text_item_type::paletteKey(TextItemType::generalV2), std::optional<QString>(QStringLiteral("general_v2")));
        QCOMPARE(text_item_type::paletteKey(TextItemType::promocode), std::nullopt);
    }

    void buildSpans_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("upperCase");
        QTest::addColumn<bool>("styleColor");
        QTest::addColumn<QStringList>("expected"); // text/colour per span
        // Upper-casing reaches the promo code too: sale becomes SALE. The code takes the general
        // colour passed in, while the green piece ends up in the plain text's colour in both rows.
        QTest::newRow("basic, upper-case, style colour")
            << "basic" << true << true << QStringList{"КОД |#ff101010", "SALE|#ffff1e1e", " ЁЛКА|#ff101010", "ЗЕЛЁНЫЙ|#ff101010"};
        QTest::newRow("classic, as written, white") << "classic" << false << false
                                                    << QStringList{"Код |#ffffffff", "sale|#ffd1b155", " ёлка|#ffffffff", "зелёный|#ffffffff"};
    }
    void buildSpans()
    {
        QFETCH(QString, preset);
        QFETCH(bool, upperCase);
        QFETCH(bool, styleColor);
        QFETCH(QStringList, expected);
        test::Fixture f;
        f.storage();
        auto config = std::make_shared<BuildConfig>(
            BuildConfig::fromJson(test::json(QStringLiteral(R"({"general_config": {"config": {"preset": "%1"}}})").arg(preset))));
        // The source hands out a raw pointer. The lambda's copy of the shared pointer keeps the
        // config alive for as long as the source can be asked for it.
        registry().registerSingleton<BuildConfigSource>(
            std::make_shared<BuildConfigSource>(BuildConfigSource{[config] { return config.get(); }, [] { return Localization(); }}));
        registry().registerSingleton<ServiceVorlekDesign>(std::make_shared<ServiceVorlekDesign>(designLinks()));
        // Has to follow the registration of the source and precede activeGeneral(), or the classic
        // row would not get its own general colour.
        registry().get<ServiceVorlekDesign>().onBuildConfigUpdate();

        const TextItems items = marked(QStringLiteral("Код !code!sale!code! ёлка@GREEN@зелёный@GREEN@"), true, true);
        const auto spans = ToolsRichText::buildSpans(items, styleColor ? std::optional(QColor(0x10, 0x10, 0x10)) : std::nullopt, upperCase, activeGeneral());
        QStringList actual;
        for (const RichTextSpan &span : spans) {
            actual << span.text + QLatin1Char('|') + span.color.name(QColor::HexArgb);
            QCOMPARE(span.link, std::nullopt);
        }
        QCOMPARE(actual, expected);
        // The type survives even though the colour does not tell the green piece apart.
        QCOMPARE(spans.last().type, TextItemType::green);
    }

    void linkSpans()
    {
        test::Fixture f;
        registry().registerSingleton<ServiceVorlekDesign>(std::make_shared<ServiceVorlekDesign>(designLinks()));
        // An email's args get a mailto: prefix to become the link, while a url's args are used
        // unchanged.
        const TextItems items{TextItem{QStringLiteral("пишите"), TextItemType::email, QStringLiteral("info@example.org")},
                              TextItem{QStringLiteral("сайт"), TextItemType::url, QStringLiteral("https://example.org")}};
        const auto spans = ToolsRichText::buildSpans(items, std::nullopt, false, activeGeneral());
        QCOMPARE(spans[0].link, std::optional<QString>(QStringLiteral("mailto:info@example.org")));
        QCOMPARE(spans[1].link, std::optional<QString>(QStringLiteral("https://example.org")));
        // The default basic block's general.
        QCOMPARE(spans[0].color, QColor(0xFF, 0x1E, 0x1E));
    }

    void prepareDishName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Only the blanks inside the price, between 12 and 345 and before the sign, become
        // non-breaking. The one after the name stays ordinary, so a line can still wrap there.
        QTest::newRow("thousands blank") << "Сет 12 345 ₽" << "Сет 12" + nbsp + "345" + nbsp + "₽";
        QTest::newRow("plain price") << "Суп 250 ₽" << "Суп 250" + nbsp + "₽";
        QTest::newRow("two prices") << "Пицца 1 250 ₽ или 90 ₽" << "Пицца 1" + nbsp + "250" + nbsp + "₽ или 90" + nbsp + "₽";
        // Just one thousands group is bound to the sign: 250, 000 and the sign hold together, and
        // the blank after 1 stays breakable.
        QTest::newRow("millions keep their first blank") << "1 250 000 ₽" << "1 250" + nbsp + "000" + nbsp + "₽";
        QTest::newRow("no rouble sign") << "Суп 250 руб" << "Суп 250 руб";
        QTest::newRow("no blank before sign") << "Суп 250₽" << "Суп 250₽";
        QTest::newRow("number without price") << "Сет на 2 персоны" << "Сет на 2 персоны";
    }
    void prepareDishName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ToolsRichText::prepareDishName(name), expected);
    }

    void promotionName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("expected");
        // A code at the start gets a line break after it. The blank that followed the code stays
        // in front of the break, hence the blank and break in the expected text. A maxLines of 0
        // means no cut.
        QTest::newRow("code on its own line") << "!code!SALE10!code! Скидка на всё" << 0 << "promocode:SALE10|text: \nСкидка на всё";
        QTest::newRow("empty code marker removed") << "!code!!code!Акция" << 0 << "text:Акция";
        QTest::newRow("leading blanks removed") << " \n\t Акция" << 0 << "text:Акция";
        // Both a backslash and a forward slash before the n are taken as a break.
        QTest::newRow("written breaks") << "раз\\nдва/nтри" << 0 << "text:раз\nдва\nтри";
        QTest::newRow("cut to two lines") << "раз\\nдва\\nтри" << 2 << "text:раз\nдва";
        // The code takes the first of the two lines, so первая is the second and вторая is
        // dropped.
        QTest::newRow("cut counts the code line") << "!code!A!code! первая\\nвторая" << 2 << "promocode:A|text: \nпервая";
        // Text before the code means no break is inserted after it.
        QTest::newRow("code not at the start") << "Скидка !code!A!code! всем" << 0 << "text:Скидка |promocode:A|text: всем";
        QTest::newRow("colours") << "@GENERAL@-20%@GENERAL@ на пиццу" << 1 << "general:-20%|text: на пиццу";
        QTest::newRow("hidden part") << "Акция!hide!для кассира!hide!" << 0 << "text:Акция";
    }
    void promotionName()
    {
        QFETCH(QString, name);
        QFETCH(int, maxLines);
        QFETCH(QString, expected);
        Promotion promotion;
        promotion.name = name;
        QCOMPARE(itemsText(promotion.getNameTextItems(maxLines)), expected);
    }
};

QTEST_GUILESS_MAIN(TstRichText)
#include "tst_rich_text.moc"
