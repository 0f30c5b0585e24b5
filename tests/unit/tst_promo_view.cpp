// The promotion and greeting carousels decided in C++: entries and their
// groups, the page and index rule, the indicator, the auto-scroll on the
// virtual clock, the promotion name's fitting and marker boxes, the dish
// card texts, and pictures that fail leaving the carousel for good.
#include "active_design.h"
#include "async.h"
#include "composition.h"
#include "home/carousel_paging.h"
#include "http_test_server.h"
#include "services/image_cache_manager.h"
#include "services/service_dish_images.h"
#include "home/promo_view.h"
#include "home/screen_home_model.h"
#include "design_fixture.h"
#include "models/events.h"
#include "services/service_app_context.h"
#include "services/service_display_scale.h"
#include "test_support.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"

#include <QFontMetricsF>
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace gs;

namespace {

// The services are registered lazily: each is created at its first use, not while the fixture is
// being built.
struct PromoFixture : test::DesignFixture {
    PromoFixture()
    {
        registry().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        registry().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(contextChangeAnnouncer()); });
    }
};

// A lone promotion's card in `preset` and `theme`.
PromoCardView cardIn(const QString &preset, const QString &theme, const Promotion &promotion)
{
    PromoFixture f;
    f.design().setDesignConfigType(preset);
    f.design().setDesignConfigColor(theme);
    return PromoCardView::build(f.snapshot(), promotion, true);
}

// Price and weight are given as text and parsed as decimals, so "0.5" stays exact. The defaults
// serve tests that look at only one of the fields.
Recommendation dish(const QString &name, const char *price = "350", const char *weight = "0", const QString &weightType = {})
{
    Recommendation r;
    r.name = name;
    r.price = Decimal::parse(std::string_view(price));
    r.weight = Decimal::parse(std::string_view(weight));
    r.weightType = weightType;
    return r;
}

Promotion promotion(const QString &name, const QString &imageUrl = {})
{
    Promotion p;
    p.name = name;
    p.imageUrl = imageUrl;
    return p;
}

// Numbered from 1 without gaps, so that a test can tell from the names alone whether the order was
// kept.
std::vector<Recommendation> dishes(int count)
{
    std::vector<Recommendation> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(dish(QStringLiteral("блюдо %1").arg(i)));
    return out;
}

} // namespace

class TstPromoView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Dishes in groups of four in order, then the promotions; a promotion
    // is single only when it is the only one.
    void entries_data()
    {
        QTest::addColumn<int>("dishes");
        QTest::addColumn<int>("promotions");
        // One number per expected entry: the size of its dish group, with 0 standing for a
        // promotion. Six dishes and two promotions give 4, 2, 0, 0.
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<bool>("singlePromotion");
        QTest::newRow("six dishes, two promotions") << 6 << 2 << QList<int>{4, 2, 0, 0} << false;
        QTest::newRow("one promotion") << 0 << 1 << QList<int>{0} << true;
        QTest::newRow("nine dishes") << 9 << 0 << QList<int>{4, 4, 1} << false;
        // Four dishes stand beside the promotion and it is still single: promotions are counted,
        // not entries.
        QTest::newRow("four dishes, one promotion") << 4 << 1 << QList<int>{4, 0} << true;
    }
    void entries()
    {
        QFETCH(int, dishes);
        QFETCH(int, promotions);
        QFETCH(QList<int>, groups);
        QFETCH(bool, singlePromotion);
        PromoFixture f;
        std::vector<Promotion> promos;
        for (int i = 1; i <= promotions; ++i)
            promos.push_back(promotion(QStringLiteral("акция %1").arg(i)));
        // The local number named dishes hides the helper of the same name, hence the leading "::".
        const std::vector<PromoEntry> entries = promoEntries(f.snapshot(), ::dishes(dishes), promos);
        // This has to come before the loop, which indexes entries by the length of groups; a
        // mismatch ends the test here.
        QCOMPARE(int(entries.size()), groups.size());
        int dishNumber = 1;
        int promoNumber = 1;
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const PromoEntry &e = entries[std::size_t(i)];
            QCOMPARE(int(e.group.size()), groups[i]);
            for (const RecommendationCardView &card : e.group) {
                // The counter runs on across groups, so the first card of the second group must be
                // dish 5. The names go in lower case and the card shows them in capitals.
                QCOMPARE(card.name, QStringLiteral("БЛЮДО %1").arg(dishNumber++));
                // With nine dishes the last group holds one dish, and only that card is single.
                QCOMPARE(card.single, e.group.size() == 1);
            }
            // An entry is either a group of dishes or a promotion, never both and never neither.
            QCOMPARE(e.promotion.has_value(), groups[i] == 0);
            if (e.promotion) {
                QCOMPARE(e.promotion->name, QStringLiteral("акция %1").arg(promoNumber++));
                QCOMPARE(e.promotion->single, singlePromotion);
            }
        }
    }

    // Exactly one half rounds down; negative pages count from the end.
    void indexRule_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        // 4.5 goes to page 4, and 4 modulo 3 is index 1. 4.51 goes to page 5, which is index 2.
        QTest::newRow("4.5 rounds down") << 4.5 << 3 << 1;
        QTest::newRow("4.51 rounds up") << 4.51 << 3 << 2;
        QTest::newRow("start page 10n") << 30.0 << 3 << 0;
        QTest::newRow("pages wrap") << 3.0 << 3 << 0;
        // A plain remainder of -1 would be negative in C++; the rule has to give 2, the last of
        // three entries.
        QTest::newRow("swiped back before 0") << -1.0 << 3 << 2;
        QTest::newRow("one entry") << 7.2 << 1 << 0;
    }
    void indexRule()
    {
        QFETCH(double, position);
        QFETCH(int, count);
        QFETCH(int, index);
        // The static rule and the object must agree, so the same row is checked through both.
        QCOMPARE(CarouselPaging::indexOf(position, count), index);
        test::Fixture f;
        CarouselPaging paging;
        paging.setCount(count);
        paging.setPagePosition(position);
        QCOMPARE(paging.index(), index);
    }

    void indicator_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        using Kind = CarouselPaging::IndicatorKind;
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        // One entry has no indicator, up to five have dots and six or more have text. The text is
        // empty unless the kind is Text.
        QTest::newRow("none for one") << 1 << 0 << Kind::None << "";
        QTest::newRow("dots for four") << 4 << 2 << Kind::Dots << "";
        QTest::newRow("dots for five") << 5 << 0 << Kind::Dots << "";
        QTest::newRow("text from six") << 6 << 0 << Kind::Text << "1 / 6";
        // The index counts from 0 and the text from 1, so index 2 of 8 reads "3 / 8".
        QTest::newRow("third of eight") << 8 << 2 << Kind::Text << "3 / 8";
    }
    void indicator()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(CarouselPaging::IndicatorKind, kind);
        QFETCH(QString, text);
        QCOMPARE(CarouselPaging::indicatorKindOf(count), kind);
        QCOMPARE(CarouselPaging::indicatorTextOf(count, index), text);
    }

    // The first tick brings the start page 10n back to 0 and slides to 1;
    // a swipe in between restarts the period, so the next slide comes six
    // seconds after it, not at the old tick.
    void autoScrollRestartsOnEveryPageChange()
    {
        test::Fixture f;
        CarouselPaging paging;
        // The factor times the count gives the start page: 10 × 3 = 30. That is a multiple of the
        // count, so the carousel opens on index 0 with room to swipe back.
        paging.setStartFactor(10);
        paging.setCount(3);
        QCOMPARE(paging.startPage(), 30);
        paging.setPagePosition(paging.startPage());
        // The spies only record; the two connections below do the moving. Without them the page
        // would stay at 30 and the later expectations would not hold.
        QSignalSpy jumps(&paging, &CarouselPaging::jumpRequested);
        QSignalSpy slides(&paging, &CarouselPaging::slideRequested);
        // The view follows the requests as a page controller would.
        connect(&paging, &CarouselPaging::jumpRequested, &paging, [&](int page) { paging.setPagePosition(page); });
        // The position passes through a point on the way, as in an animated slide. For page 1 that
        // is 0.4, which still rounds to page 0, so the page changes only at the final position.
        connect(&paging, &CarouselPaging::slideRequested, &paging, [&](int page) {
            paging.setPagePosition(page - 0.6);
            paging.setPagePosition(page);
        });
        paging.startAutoScroll();

        // One millisecond short of the six-second period nothing may have happened; the next
        // millisecond brings the tick.
        f.clock->advance(Millis(5999));
        QCOMPARE(slides.count(), 0);
        f.clock->advance(Millis(1));
        // A single tick does both: the jump from 30 to 0 keeps index 0 in view, and the slide then
        // goes on to page 1.
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(jumps.at(0).at(0).toInt(), 0);
        QCOMPARE(slides.count(), 1);
        QCOMPARE(slides.at(0).at(0).toInt(), 1);
        QCOMPARE(paging.index(), 1);

        // A swipe by hand four seconds later.
        f.clock->advance(Millis(4000));
        // 1.4 still rounds to page 1, so the page changes when the position reaches 2. This is 10
        // seconds after the start, which moves the next slide from 12 to 16 seconds.
        paging.setPagePosition(1.4);
        paging.setPagePosition(2);
        QCOMPARE(paging.index(), 2);
        // This stretch runs past the old tick at 12 seconds, so a period that had not restarted
        // would show up as a second slide.
        f.clock->advance(Millis(5999));
        QCOMPARE(slides.count(), 1);
        f.clock->advance(Millis(1));
        QCOMPARE(slides.count(), 2);
        // The slide goes forward to page 3 rather than back to 0, and the index wraps: 3 modulo 3
        // is 0.
        QCOMPARE(slides.at(1).at(0).toInt(), 3);
        QCOMPARE(paging.index(), 0);

        // Hidden: the ticks do nothing; stopped: no timer is left behind.
        paging.setShown(false);
        f.clock->advance(Millis(6000));
        QCOMPARE(slides.count(), 2);
        paging.stopAutoScroll();
        // The virtual clock counts what is still scheduled, so a timer that outlived the stop
        // would be seen here.
        QCOMPARE(f.clock->pendingTimers(), std::size_t(0));
    }

    // A new count keeps the page and re-reads the index.
    void newCountKeepsThePage()
    {
        test::Fixture f;
        CarouselPaging paging;
        paging.setCount(4);
        paging.setPagePosition(7);
        // 7 modulo 4 is 3. With three entries the same page gives 7 modulo 3, which is 1, though
        // nothing has moved.
        QCOMPARE(paging.index(), 3);
        paging.setCount(3);
        QCOMPARE(paging.pagePosition(), 7.0);
        QCOMPARE(paging.index(), 1);
    }

    // The colour piece gets a box of its own colour where the preset has
    // one; the code stands on a line of its own.
    void nameMarkers_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("piece");
        // The key of the colour expected behind the piece; empty means that the preset has none
        // and the box must be transparent.
        QTest::addColumn<QString>("markerKey");
        QTest::newRow("basic general") << "basic" << "!code!SUMMER!code! Скидка @GENERAL@20%@GENERAL@" << "20%" << "general";
        QTest::newRow("modern general") << "modern" << "!code!SUMMER!code! Скидка @GENERAL@20%@GENERAL@" << "20%" << "general";
        QTest::newRow("classic has no green") << "classic" << "Скидка @GREEN@20%@GREEN@" << "20%" << "";
        QTest::newRow("modern has tertiary") << "modern" << "Скидка @TERTIARY@20%@TERTIARY@" << "20%" << "tertiary";
    }
    void nameMarkers()
    {
        QFETCH(QString, preset);
        QFETCH(QString, name);
        QFETCH(QString, piece);
        QFETCH(QString, markerKey);
        PromoFixture f;
        f.design().setDesignConfigType(preset);
        const PromoNameView view = PromoNameView::build(f.snapshot(), promotion(name));
        // The piece is looked up by its bare text, so the row also fails if the markup around it
        // is left in or the text is split differently.
        const auto it = std::find_if(view.pieces.begin(), view.pieces.end(), [&](const PromoNamePiece &p) { return p.text == piece; });
        QVERIFY(it != view.pieces.end());
        const QColor expected = markerKey.isEmpty() ? QColor(Qt::transparent) : *activeColor(markerKey.toStdString());
        QCOMPARE(it->marker, expected);
        // The colour must not spill over: the words around the marked piece keep a transparent
        // box.
        for (const PromoNamePiece &p : view.pieces)
            if (p.text != piece)
                QCOMPARE(p.marker, QColor(Qt::transparent));
        // The first line must hold the code and nothing else, so the rest of the name has to start
        // after a line break.
        if (name.startsWith(QLatin1String("!code!")))
            QCOMPARE(view.text().section(QLatin1Char('\n'), 0, 0).trimmed(), QStringLiteral("SUMMER"));
    }

    // Modern names of more than 8 characters start 2 smaller.
    // A plain or framed card's name reads on any picture through the veil
    // under it, even on a white plate; the marked layout darkens its own.
    void veiledNameReadsOnAnyPicture_data() { dishTextsRead_data(); }
    void veiledNameReadsOnAnyPicture()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        const PromoCardView card = cardIn(preset, theme, promotion(QStringLiteral("Осенний сет")));
        if (card.layout == PromoLayout::Marked) {
            QCOMPARE(card.scrim.alpha(), 0);
            return;
        }
        for (const QColor &pixel : {QColor(Qt::white), QColor(Qt::black), card.nameView.color})
            QVERIFY2(contrastRatio(card.nameView.color, blended(pixel, card.scrim)) >= kMinTextContrast - 1e-9,
                     qPrintable(card.nameView.color.name() + QLatin1String(" over ") + pixel.name()));
    }

    // A tag's text reads on its fill in every preset and theme.
    void tagsRead_data() { dishTextsRead_data(); }
    void tagsRead()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        Promotion p = promotion(QStringLiteral("Летнее меню"));
        p.tags = {QStringLiteral("Новинка"), QStringLiteral("Хит")};
        const PromoCardView card = cardIn(preset, theme, p);
        for (const PromoTagView &tag : card.tags)
            if (tag.fill.alpha() == 255)
                QVERIFY2(contrastRatio(tag.style.color, tag.fill) >= kMinTextContrast - 1e-9,
                         qPrintable(tag.text + QLatin1Char(' ') + tag.style.color.name() + QLatin1String(" on ") + tag.fill.name()));
    }

    // A modern card darkens its picture behind the name and tags: every
    // part reads on that darkening over any picture, or on its own marker.
    void markedNameReadsOnItsDarkening_data() { dishTextsRead_data(); }
    void markedNameReadsOnItsDarkening()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        Promotion p = promotion(QStringLiteral("!code!ВИШНЯ!code! Скидка @GENERAL@10%@GENERAL@ на вареники"));
        p.tags = {QStringLiteral("Промокод"), QStringLiteral("Акция")};
        const PromoCardView card = cardIn(preset, theme, p);
        if (card.layout != PromoLayout::Marked) {
            QCOMPARE(card.darkening.alpha(), 0);
            return;
        }
        const auto readsOverAnyPicture = [&](const QColor &text, const QString &what) {
            for (const QColor &pixel : {QColor(Qt::white), QColor(Qt::black), QColor(0xd01010), text})
                QVERIFY2(contrastRatio(text, blended(pixel, card.darkening)) >= kMinTextContrast - 1e-9,
                         qPrintable(what + QLatin1Char(' ') + text.name() + QLatin1String(" over ") + pixel.name()));
        };
        QVERIFY(card.nameView.pieces.size() >= 3);
        for (const PromoNamePiece &piece : card.nameView.pieces) {
            if (piece.marker.alpha() > 0)
                QVERIFY2(contrastRatio(piece.color, piece.marker) >= kMinTextContrast - 1e-9, qPrintable(piece.text));
            else if (!piece.text.trimmed().isEmpty())
                readsOverAnyPicture(piece.color, piece.text);
        }
        QCOMPARE(card.tags.size(), size_t(2));
        for (const PromoTagView &tag : card.tags) {
            if (tag.fill.alpha() > 0)
                QVERIFY(contrastRatio(tag.style.color, tag.fill) >= kMinTextContrast - 1e-9);
            else
                readsOverAnyPicture(tag.style.color, tag.text);
        }
    }

    // A name cut at its line limit ends its last line with "…" after the
    // words that fit, never mid-word with no mark.
    void cutNameEndsWithEllipsis_data()
    {
        QTest::addColumn<QString>("line");
        // The text whose measured width becomes the limit, not something the function is given.
        QTest::addColumn<QString>("fits");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the whole line") << "ЗАКАЗЕ ОТ ТРЁХ" << "ЗАКАЗЕ ОТ ТРЁХ…" << "ЗАКАЗЕ ОТ ТРЁХ…";
        // The limit is one letter short of the last word, so the whole word goes and the mark
        // follows "ОТ" directly.
        QTest::newRow("the last word gives way") << "ЗАКАЗЕ ОТ ТРЁХ" << "ЗАКАЗЕ ОТ ТРЁ" << "ЗАКАЗЕ ОТ…";
        // The space at the end is dropped before the mark is added.
        QTest::newRow("trailing space") << "СКИДКА НА " << "СКИДКА НА…" << "СКИДКА НА…";
    }
    void cutNameEndsWithEllipsis()
    {
        QFETCH(QString, line);
        QFETCH(QString, fits);
        QFETCH(QString, shown);
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(30);
        // Measuring with the same font keeps the rows valid whatever face the system supplies for
        // "Inter". The extra half pixel keeps rounding from pushing a text that just fits over the
        // limit.
        const double width = QFontMetricsF(font).horizontalAdvance(fits) + 0.5;
        QCOMPARE(withEllipsis(line, font, width), shown);
        // One word wider than the line is cut inside, still marked.
        QVERIFY(withEllipsis(QStringLiteral("ОДНОСЛОВНОЕНАЗВАНИЕ"), font, 100).endsWith(QChar(0x2026)));
    }

    // A name cut at its line limit keeps its marked-up parts (the discount)
    // whole while it shows any plain word: the plain words before them give
    // way, those after them go with "…". The colours stay with their words.
    // Modern's "SUMMER / Скидка 20%" at 768 showed "СКИДКА…" without "20%".
    void cutNameKeepsMarkedParts_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("fits");
        QTest::addColumn<QString>("shown");
        // Pieces: "*" before a marked-up part.
        QTest::newRow("fits whole") << QStringList{"СКИДКА ", "*20%"} << 1 << "СКИДКА 20%" << "СКИДКА 20%";
        QTest::newRow("plain words before the discount give way")
            << QStringList{"СКИДКА НА ВСЕ ДЕСЕРТЫ ", "*20%"} << 1 << "СКИДКА НА ВСЕ… 20%" << "СКИДКА НА ВСЕ… 20%";
        QTest::newRow("plain words after the discount go")
            << QStringList{"СКИДКА ", "*20%", " НА ВСЁ МЕНЮ"} << 1 << "СКИДКА 20%…" << "СКИДКА 20%…";
        QTest::newRow("the code's own line stays, the discount too")
            << QStringList{"*SUMMER", "\n", "СКИДКА НА ", "*20%"} << 2 << "СКИДКА… 20%" << "SUMMER\nСКИДКА… 20%";
        QTest::newRow("no marked part past the cut")
            << QStringList{"*20%", " НА ЗАКАЗ ОТ ТРЁХ БЛЮД"} << 1 << "20% НА ЗАКАЗ…" << "20% НА ЗАКАЗ…";
        QTest::newRow("a marked part wider than the line is cut itself")
            << QStringList{"А ", "*ПРОМОКОДДЛЯВСЕХ"} << 1 << "ПРОМОКОД" << "";
    }
    void cutNameKeepsMarkedParts()
    {
        QFETCH(QStringList, pieces);
        QFETCH(int, maxLines);
        QFETCH(QString, fits);
        QFETCH(QString, shown);
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(30);
        const QColor plain(Qt::white), accent(Qt::red);
        std::vector<PromoNamePiece> name;
        for (const QString &piece : pieces) {
            const bool marked = piece.startsWith(QLatin1Char('*'));
            name.push_back(PromoNamePiece{marked ? piece.mid(1) : piece, marked ? accent : plain, Qt::transparent, marked});
        }
        const double width = QFontMetricsF(font).horizontalAdvance(fits) + 0.5;
        const std::vector<PromoNamePiece> cut = shownPieces(name, font, width, maxLines);
        QString text;
        for (const PromoNamePiece &p : cut) {
            text += p.text;
            // Marked-up parts keep their colour; plain words and "…" theirs.
            QVERIFY(p.marked ? p.color == accent : p.color == plain);
        }
        if (shown.isEmpty()) {
            QVERIFY2(text.startsWith(QStringLiteral("ПРОМОК")) && text.endsWith(QChar(0x2026)) && !text.contains(QStringLiteral("А ")),
                     qPrintable(text));
        } else {
            QCOMPARE(text, shown);
        }
        QVERIFY(textFits(text, font, 30, maxLines, QSizeF(width, 1000)));
    }

    // The two names have 6 and 10 characters, one on each side of the limit of 8. Only the order
    // of the starting sizes is checked, not the difference.
    void modernLongNameStartsSmaller()
    {
        PromoFixture f;
        f.design().setDesignConfigType(QStringLiteral("modern"));
        const double shortSize = PromoNameView::build(f.snapshot(), promotion(QStringLiteral("Скидка"))).largest;
        const double longSize = PromoNameView::build(f.snapshot(), promotion(QStringLiteral("Скидка 20%"))).largest;
        QVERIFY(longSize < shortSize);
    }

    // Fits at L when it can, else the largest whole size, else L / 2.
    void nameFitting()
    {
        PromoFixture f;
        QFont font(QString::fromLatin1(kFallbackFontFamily));
        const QSizeF box(300, 200);
        // A short name keeps the size asked for, unchanged.
        QCOMPARE(fitFontSize(QStringLiteral("Скидка"), font, 40, 3, box), 40.0);
        const QString longName = QStringLiteral("Очень длинное название акции которое никак не помещается в карточку даже мелко");
        // The search stops at half the size asked for: 60 / 2 = 30. The result is therefore no
        // promise that the text fits.
        QCOMPARE(fitFontSize(longName, font, 60, 3, QSizeF(200, 60)), 30.0);
        // The size must lie strictly between the floor of 30 and the 60 asked for. The two checks
        // below show it is the largest: it fits, and one step more does not.
        const double middle = fitFontSize(QStringLiteral("Скидка двадцать процентов"), font, 60, 3, box);
        QVERIFY(middle > 30 && middle < 60);
        QVERIFY(textFits(QStringLiteral("Скидка двадцать процентов"), font, middle, 3, box));
        QVERIFY(!textFits(QStringLiteral("Скидка двадцать процентов"), font, middle + 1, 3, box));
    }

    void markerGeometry()
    {
        PromoNameView view;
        const QRectF box(100, 50, 40, 30);
        // The box grows by 6 on each side and keeps its height: 100 - 6 = 94 and 40 + 12 = 52.
        QCOMPARE(view.markerRect(box), QRectF(94, 50, 52, 30));
        view.tallMarkerFace = true;
        // For a tall face the box also loses 11 at the top and 7 at the bottom: 50 + 11 = 61 and
        // 30 - 18 = 12. The sideways growth stays the same.
        QCOMPARE(view.markerRect(box), QRectF(94, 61, 52, 12));
    }

    void dishTexts_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("weightType");
        QTest::addColumn<QString>("sizeText");
        const QString nbsp(QChar(0x00A0));
        // A zero weight leaves out the number but keeps the no-break space and the unit.
        QTest::newRow("no weight") << "0" << "г" << nbsp + QStringLiteral("г");
        QTest::newRow("250 g") << "250" << "г" << QStringLiteral("250") + nbsp + QStringLiteral("г");
        // Without a unit there is no space after the number either. A fraction is shown with two
        // decimals, while 250 above has none.
        QTest::newRow("no type") << "0.5" << "" << "0.50";
    }
    void dishTexts()
    {
        QFETCH(QString, weight);
        QFETCH(QString, weightType);
        QFETCH(QString, sizeText);
        PromoFixture f;
        const QByteArray w = weight.toLatin1();
        const RecommendationCardView card = RecommendationCardView::build(f.snapshot(), dish(QStringLiteral("Суп"), "1250", w.constData(), weightType), true);
        QCOMPARE(card.sizeText, sizeText);
        QCOMPARE(card.sign, QString(QChar(0x00A0)) + QStringLiteral("₽"));
        QCOMPARE(card.fill, *activeColor("plain_1"));
        // The flag matters as well as the width: scaling the group card's 225 by 427 / 176 would
        // give about 545.9, not 548.
        QCOMPARE(RecommendationCardView::heightOf(427, true), 548.0);
        QCOMPARE(RecommendationCardView::heightOf(176, false), 225.0);
    }

    // Every dish text reads on its card in every preset and theme.
    void dishTextsRead_data()
    {
        // Three presets by two themes make six rows. The plain promotion name test takes its rows
        // from here too, so a change to these columns reaches both tests.
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *theme : {"light", "dark"})
                QTest::newRow(QByteArray(preset).append(' ').append(theme).constData()) << preset << theme;
    }
    void dishTextsRead()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        PromoFixture f;
        // Preset and theme are set before the snapshot is taken, since the card is built from that
        // snapshot.
        f.design().setDesignConfigType(preset);
        f.design().setDesignConfigColor(theme);
        const RecommendationCardView card = RecommendationCardView::build(f.snapshot(), dish(QStringLiteral("Суп"), "100", "250", QStringLiteral("г")), false);
        // 4.5 to 1 is the WCAG AA minimum for text of normal size. All four styles are held to it,
        // the small size text included.
        for (const StyledText &text : {card.nameStyle, card.sizeStyle, card.priceStyle, card.signStyle})
            QVERIFY2(contrastRatio(text.color, card.fill) >= 4.5, qPrintable(text.color.name() + QLatin1String(" on ") + card.fill.name()));
    }

    // A card keeps room for two lines of its name and the size and price row
    // under its picture at every width it is drawn at, down to a lone card on
    // a narrow panel; the room never grows past the designed margins.
    void dishInsets_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("single");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("bottom");
        QTest::newRow("lone, as designed") << 427.0 << true << 40.0 << 54.0;
        // Above the designed width of 427 the margins stop growing and stay at 40 and 54.
        QTest::newRow("lone, wide") << 640.0 << true << 40.0 << 54.0;
        // Below the designed width they shrink in proportion: at 221 the side is about 20.7 and
        // the bottom about 28.
        QTest::newRow("lone, narrow panel") << 221.0 << true << 40 * 221 / 427.0 << 54 * 221 / 427.0;
        QTest::newRow("lone, narrowest") << 160.0 << true << 40 * 160 / 427.0 << 54 * 160 / 427.0;
        QTest::newRow("in a group") << 176.0 << false << 16.0 << 16.0;
        // Half of the designed 176 halves both margins, from 16 to 8.
        QTest::newRow("in a small group") << 88.0 << false << 8.0 << 8.0;
    }
    void dishInsets()
    {
        QFETCH(double, width);
        QFETCH(bool, single);
        QFETCH(double, side);
        QFETCH(double, bottom);
        const RecommendationCardView::Insets insets = RecommendationCardView::insetsOf(width, single);
        QCOMPARE(insets.side, side);
        QCOMPARE(insets.bottom, bottom);
        const double unit = width / 176;
        const double picture = 135 * unit;
        const double line = 12 * unit * 7 / 6;
        const double room = RecommendationCardView::heightOf(width, single) - picture - insets.top - insets.bottom;
        // Three lines are two for the name and one for the size and price row. At width 176 that
        // is 42 plus the gap.
        QVERIFY2(room >= 3 * line + insets.gap, qPrintable(QStringLiteral("%1 px for %2 px of texts").arg(room).arg(3 * line + insets.gap)));
    }

    // A page holds as many dishes as its room shows with every text at 12 px
    // or more: the designed four where a card of four still holds them, else
    // two in one row across the page, else one. Beside a client card with
    // its message (416h) or at 768 x 768 a card of four was ~70-107 px wide
    // with 5-7 px prices.
    void dishesPerPage_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("identity");
        QTest::addColumn<int>("perPage");
        const QSizeF wide(1024, 768);
        const QSizeF square(768, 768);
        QTest::newRow("wide, no card: four as designed") << "basic" << wide << 0.0 << 4;
        QTest::newRow("wide, anonymous card") << "basic" << wide << 208.0 << 4;
        QTest::newRow("wide, client card with message") << "basic" << wide << 416.0 << 2;
        QTest::newRow("square, no card") << "basic" << square << 0.0 << 2;
        QTest::newRow("square, client card with message") << "classic" << square << 416.0 << 2;
        QTest::newRow("square, modern's page padding") << "modern" << square << 0.0 << 1;
        QTest::newRow("large wide display, client card") << "basic" << QSizeF(1600, 1200) << 416.0 * 1200 / 768 << 2;
        QTest::newRow("small wide display") << "basic" << QSizeF(800, 600) << 0.0 << 2;
    }
    void dishesPerPage()
    {
        QFETCH(QString, preset);
        QFETCH(QSizeF, view);
        QFETCH(double, identity);
        QFETCH(int, perPage);
        PromoFixture f;
        f.design().setDesignConfigType(preset);
        const bool wide = view.width() > view.height();
        const QSizeF canvas = wide ? QSizeF(1024, 768) : QSizeF(768, 768);
        DisplayMeasure m{view.width() / canvas.width(), view.height() / canvas.height(), 1, wide};
        m.fontFactor = std::min(m.widthFactor, m.heightFactor);
        const QSizeF room = PromoBarView::barRoom(m, identity);
        const PromoBarView bar = PromoBarView::build(f.snapshot(m), ::dishes(6), {}, room);
        QCOMPARE(bar.dishesPerPage, perPage);
        QCOMPARE(int(bar.entries.front().group.size()), perPage);
        QCOMPARE(bar.dishRows, perPage == 4 ? 2 : 1);
        // The cards drawn hold every text at 12 px or more; the next larger
        // page would not have.
        const QSizeF area = bar.groupArea(room, m);
        const DishGrid shown = DishGrid::of(area, perPage, bar.dishRows, bar.dishGap);
        QVERIFY2(RecommendationCardView::textRoom(shown.cardWidth, perPage == 1) >= kReadableTextSize, qPrintable(QString::number(shown.cardWidth)));
        if (perPage < 4) {
            const DishGrid larger = perPage == 2 ? DishGrid::of(area, 4, 2, bar.dishGap) : DishGrid::of(area, 2, 1, bar.dishGap);
            QVERIFY(RecommendationCardView::textRoom(larger.cardWidth, false) < kReadableTextSize);
        }
        // A card's texts are set at their designed size, never below 12.
        const double unit = shown.cardWidth / 176;
        QVERIFY(RecommendationCardView::textSize(12 * unit) >= kReadableTextSize);
        QCOMPARE(RecommendationCardView::textSize(12 * 2.0), 24.0);
    }

    // Cards stand on whole pixels, as wide as their cell allows: one alone
    // centred; pairs from the bottom up, a lone card of a pair at the left;
    // a lone pair of a page of four in the upper half; a page of two at the
    // bottom across the whole height.
    void dishGrid_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<QPointF>>("positions");
        // 440 * 427 / 548 = 342.85: the fill reached a pixel past the picture.
        QTest::newRow("one, fractional width") << QSizeF(500, 440) << 1 << 2 << 342.0 << QList<QPointF>{{79, 1}};
        QTest::newRow("three in two rows") << QSizeF(500, 440) << 3 << 2 << 168.0
                                           << QList<QPointF>{{77, 225}, {255, 225}, {77, 0}};
        QTest::newRow("a lone pair in the upper half") << QSizeF(500, 440) << 2 << 2 << 168.0
                                                       << QList<QPointF>{{77, 0}, {255, 0}};
        QTest::newRow("a page of two, one row") << QSizeF(344, 284) << 2 << 1 << 167.0
                                                << QList<QPointF>{{0, 71}, {177, 71}};
        QTest::newRow("no room") << QSizeF(0, 284) << 2 << 1 << 0.0 << QList<QPointF>{};
    }
    void dishGrid()
    {
        QFETCH(QSizeF, area);
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(double, width);
        QFETCH(QList<QPointF>, positions);
        const DishGrid grid = DishGrid::of(area, count, rows, QSizeF(10, 10));
        QCOMPARE(grid.cardWidth, width);
        QCOMPARE(QList<QPointF>(grid.positions.begin(), grid.positions.end()), positions);
    }

    // The packaged placeholders without a design value; the design's own
    // from the package folder by its last path part, covering its space.
    void designedPictures()
    {
        PromoFixture f;
        QCOMPARE(DesignedPicture::of(std::nullopt, QStringLiteral("assets/images/dish_stub.svg"), std::nullopt),
                 (DesignedPicture{QStringLiteral("qrc:/assets/images/dish_stub.svg"), true, false}));
        // The folders before the last part are dropped and the letter case is kept, so
        // "brand/x/dish.PNG" becomes "dish.PNG" in the package folder. Both flags are the reverse
        // of the placeholder's.
        QCOMPARE(DesignedPicture::of(QStringLiteral("brand/x/dish.PNG"), QStringLiteral("assets/images/dish_stub.svg"), std::nullopt),
                 (DesignedPicture{QStringLiteral("qrc:/assets/images/dish.PNG"), false, true}));
        f.design().setDesignConfigType(QStringLiteral("classic"));
        // The promotion's stub depends on the preset: classic takes it from its own folder.
        QCOMPARE(PromoCardView::build(f.snapshot(), promotion(QStringLiteral("a")), true).stub.source,
                 QStringLiteral("qrc:/assets/classic/image_promo.png"));
    }

    // A promotion whose picture fails leaves the carousel at the next
    // rebuild and stays out of later contexts; a second report of the same
    // address changes nothing.
    void failedPictureLeavesTheCarousel()
    {
        PromoFixture f;
        registry().registerLazySingleton<ScreenHomeModel>([] { return std::make_shared<ScreenHomeModel>(homeLinks()); });
        AppContext context;
        context.orderOpened = true;
        context.currentPosScreen = QStringLiteral("OrderScreen");
        Order order = Order::fromJson(test::json(QStringLiteral(R"({"id": "o-1", "orderItems": []})")));
        // Names under ".invalid" are reserved and never resolve, so these pictures cannot load and
        // the outcome does not depend on a network.
        order.loyalty.promotions = {promotion(QStringLiteral("Лето"), QStringLiteral("http://img.invalid/summer.png")),
                                    promotion(QStringLiteral("Осень"), QStringLiteral("http://img.invalid/autumn.png"))};
        context.order = order;
        auto &contexts = registry().get<ServiceAppContext>();
        contexts.setContext(context);
        auto &home = registry().get<ScreenHomeModel>();
        home.firstShown();
        QCOMPARE(home.promoBar().entries.size(), std::size_t(2));
        // Created after firstShown(), so that the first build is not counted.
        QSignalSpy rebuilt(&home, &ScreenHomeModel::changed);

        home.onImageFailed(QStringLiteral("http://img.invalid/summer.png"));
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(home.promoBar().entries.size(), std::size_t(1));
        QCOMPARE(home.promoBar().entries[0].promotion->name, QStringLiteral("Осень"));
        // The remaining card turns single, so the whole list is built anew rather than just losing
        // an entry.
        QVERIFY(home.promoBar().entries[0].promotion->single);
        home.onImageFailed(QStringLiteral("http://img.invalid/summer.png"));
        QCOMPARE(rebuilt.count(), 1);

        // The same context still lists both promotions. That one entry comes out shows that the
        // model remembers the failed address itself.
        contexts.setContext(context);
        QCOMPARE(home.promoBar().entries.size(), std::size_t(1));
        // The failed address must not be asked for again, so it is left out of the preload list
        // too.
        QCOMPARE(home.promoBar().preload, QStringList{QStringLiteral("http://img.invalid/autumn.png")});
        home.onDispose();
    }

    // A corner colour that arrives rebuilds the cards showing that picture
    // with it; a picture no card shows changes nothing.
    void dishColourReachesTheCard()
    {
        PromoFixture f;
        // This setting makes the card take its fill from the picture; it is in place before the
        // home model is first used.
        f.setGeneralDesign(QStringLiteral(R"({"background_dish": "color_left"})"));
        const QString folder = f.dir.filePath(QStringLiteral("images"));
        // The folder lies inside the fixture's own directory, so pictures cached by another run
        // cannot answer. It is captured by value because the factory runs later.
        registry().registerLazySingleton<ImageCacheManager>([folder] { return std::make_shared<ImageCacheManager>(folder); });
        registry().registerLazySingleton<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(dishImagesLinks(), 10); });
        registry().registerLazySingleton<ScreenHomeModel>([] { return std::make_shared<ScreenHomeModel>(homeLinks()); });
        test::HttpTestServer server;
        // Every matching address gets the same picture, so the two downloads below differ only in
        // their address. One solid colour in a lossless format makes the corner colour exact.
        server.server.Get(R"(/\w+\.png)", [](const httplib::Request &, httplib::Response &res) {
            QImage image(3, 2, QImage::Format_RGB32);
            image.fill(QColor(0x12, 0x34, 0x56));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            res.set_content(bytes.toStdString(), "image/png");
        });
        server.start();
        AppContext context;
        context.orderOpened = true;
        Order order = Order::fromJson(test::json(QStringLiteral(R"({"id": "o-1", "orderItems": []})")));
        Recommendation soup = dish(QStringLiteral("Суп"));
        // The address is built after the server has started.
        soup.imageUrl = server.url(QStringLiteral("/soup.png"));
        order.loyalty.recommendations = {soup};
        context.order = order;
        registry().get<ServiceAppContext>().setContext(context);
        auto &home = registry().get<ScreenHomeModel>();
        home.firstShown();
        // Until the picture's colour is known, the card has the plain fill.
        QCOMPARE(home.promoBar().entries.at(0).group.at(0).fill, *activeColor("plain_1"));
        QSignalSpy rebuilt(&home, &ScreenHomeModel::changed);
        auto &images = registry().get<ServiceDishImages>();
        gs::waitFor(images.getImageFile(server.url(QStringLiteral("/other.png"))));
        // The wait above is over, so this other picture has arrived and still caused no rebuild.
        QCOMPARE(rebuilt.count(), 0);
        gs::waitFor(images.getImageFile(soup.imageUrl));
        QCOMPARE(rebuilt.count(), 1);
        // The fill equals the served colour exactly, so it was taken from the picture and not from
        // the design.
        QCOMPARE(home.promoBar().entries.at(0).group.at(0).fill, QColor(0x12, 0x34, 0x56));
        home.onDispose();
    }

    // Greeting pictures: a failed one is left out of the idle carousel.
    void failedGreetingPictureLeavesTheIdleView()
    {
        PromoFixture f;
        registry().registerLazySingleton<ScreenHomeModel>([] { return std::make_shared<ScreenHomeModel>(homeLinks()); });
        AppContext context;
        // With no order open the model shows the idle view, which takes its pictures from the
        // context's greeting list.
        context.orderOpened = false;
        context.greetingPromoImages = {QStringLiteral("http://img.invalid/1.png"), QStringLiteral("http://img.invalid/2.png")};
        registry().get<ServiceAppContext>().setContext(context);
        auto &home = registry().get<ScreenHomeModel>();
        home.firstShown();
        QCOMPARE(home.idleView().images.size(), 2);
        home.onImageFailed(QStringLiteral("http://img.invalid/1.png"));
        QCOMPARE(home.idleView().images, QStringList{QStringLiteral("http://img.invalid/2.png")});
        home.onImageFailed(QStringLiteral("http://img.invalid/2.png"));
        QVERIFY(home.idleView().images.isEmpty());
        // Once the last greeting picture has failed, the choice falls to the order mode although
        // no order is open.
        QCOMPARE(home.choice().mode, HomeChoice::Mode::order);
        home.onDispose();
    }
};

// Font metrics need a GUI application, so the variant without one would not do here.
QTEST_MAIN(TstPromoView)
#include "tst_promo_view.moc"
