/*
 * Turns promotions, recommendations and idle images into plain view values that can be painted
 * without asking the design again. PromoBarView::build drives most of it: promoEntries makes the
 * cards, each card resolves its colours and text styles from the one DesignSnapshot passed down,
 * and SliderLook::decide adds the page indicator. Most choices go through byPreset or onPreset,
 * whose three arguments stand for the three presets in a fixed order, basic first and modern last.
 * textFits, fitFontSize and withEllipsis work apart from the snapshot: they measure text with a
 * given font, so that a name can be shrunk or cut to its box.
 */
#include "promo_view.h"

#include "services/service_assets.h"
#include "tools/global_link.h"
#include "tools/money.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/tools/tools_rich_text.h"
#include "vorlek_core/translate/app_translates.h"

#include <algorithm>
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace gs {

namespace {

// The result has a font size in every case: a missing style starts out empty, and an unset size
// takes defaultSize. PromoNameView::build relies on this when it dereferences fontSize.
TextStyle styleOr(const DesignSnapshot &design, std::string_view key, double defaultSize)
{
    TextStyle s = design.textStyle(key).value_or(TextStyle{});
    if (!s.fontSize)
        s.fontSize = defaultSize;
    return s;
}

// Works on its own copy of the style. An earlier entry for the same axis is erased before the new
// one is appended, so an axis is never listed twice with two values.
TextStyle withAxis(TextStyle s, const QString &axis, double value)
{
    std::erase_if(s.fontVariations, [&](const FontVariation &v) { return v.axis == axis; });
    s.fontVariations.push_back(FontVariation{axis, value});
    return s;
}

} // namespace

// There are three outcomes. Nothing configured gives the bundled fallback; a configured picture
// without an image base is looked up by file name among the bundled images; with a base it becomes
// a link. The SVG flag comes from the lower-cased ending, so "Stub.SVG" counts too. The last field
// is set to true only for a configured picture.
DesignedPicture DesignedPicture::of(const std::optional<QString> &configured, const QString &fallback, const std::optional<QString> &imageBase)
{
    if (!configured)
        return DesignedPicture{QStringLiteral("qrc:/") + fallback, fallback.toLower().endsWith(QLatin1String(".svg"))};
    // Only the part after the last slash is kept: "a/b/stub.png" becomes
    // "qrc:/assets/images/stub.png".
    QString path = QStringLiteral("assets/images/") + configured->section(QLatin1Char('/'), -1);
    QString source = QStringLiteral("qrc:/") + path;
    if (imageBase) {
        // path is replaced along with source, because the SVG test below reads path and has to
        // judge the picture that is really used.
        path = useGlobalLinkIfNeed(*configured, *imageBase);
        source = path;
    }
    return DesignedPicture{source, path.toLower().endsWith(QLatin1String(".svg")), true};
}

// Transparent means that no marker shows behind the text. That is the answer for a type without a
// palette key and for a type listed as missing under the active preset; other types take the
// palette colour of their key.
QColor markerColor(const DesignSnapshot &design, TextItemType type)
{
    using T = TextItemType;
    const std::optional<QString> key = text_item_type::paletteKey(type);
    if (!key)
        return Qt::transparent;
    // Kinds the active preset has no colour of its own for.
    const std::vector<T> missing = design.byPreset<std::vector<T>>({T::dark_2, T::tertiary, T::hint},
                                                               {T::plain_2, T::light, T::generalV2, T::secondaryV2, T::green},
                                                               {T::plain_2, T::dark_2, T::superdark, T::light, T::generalV2,
                                                                T::secondaryV2, T::hint});
    if (std::find(missing.begin(), missing.end(), type) != missing.end())
        return Qt::transparent;
    return design.color(key->toStdString());
}

// The order of steps matters: maxLines is set before the name is split into items, and the base
// size is adjusted before scaling. The default text colour goes into buildSpans, and each
// resulting span then gets its marker colour by type.
PromoNameView PromoNameView::build(const DesignSnapshot &design, const Promotion &promotion)
{
    PromoNameView view;
    view.maxLines = design.byPreset(3, 3, 2);
    view.centred = design.byPreset(false, true, true);
    const bool dark = design.dark;
    TextStyle base = design.byPreset(styleOr(design, "basic", 60), styleOr(design, "title", 60), styleOr(design, "basic", 60));
    // Counted in QString units, so a name of 9 or more loses 2 from its size: 60 becomes 58. This
    // happens before scaling, so the reduction is scaled as well.
    if (design.presetName() == QLatin1String("modern") && promotion.name.size() > 8)
        base.fontSize = *base.fontSize - 2;
    view.style = design.scaled(base);
    // Taken after scaling, so it is a size on the display and not the design's own 60.
    view.largest = view.style.fontSize.value_or(60);
    const QColor color = design.byPreset(design.color(dark ? "basic_3" : "plain_1"), design.color(dark ? "basic_2" : "basic_3"),
                                     design.color("secondary"));
    view.color = color;
    const QString family = view.style.fontFamily;
    view.tallMarkerFace = family == QLatin1String("Pragmatica") || family == QLatin1String("Helsa Display");
    const TextItems items = promotion.getNameTextItems(view.maxLines);
    const QList<RichTextSpan> spans = ToolsRichText::buildSpans(items, color, design.config.isDefaultUpperCase(), design.colorIfAny("general").value_or(QColor(Qt::white)));
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const RichTextSpan &span = spans.at(i);
        view.pieces.push_back(PromoNamePiece{span.text, span.color, markerColor(design, span.type)});
    }
    return view;
}

// Joins the pieces with nothing between them, so any spaces or line breaks must already be inside
// the pieces.
QString PromoNameView::text() const
{
    QString out;
    for (const PromoNamePiece &p : pieces)
        out += p.text;
    return out;
}

// Widens the box by 6 on both sides. For a tall face it also moves the top down by 11 and ends 7
// above the box's bottom: a box 100 by 60 at the origin gives x -6, y 11, width 112 and height 42.
QRectF PromoNameView::markerRect(const QRectF &box) const
{
    if (tallMarkerFace)
        return QRectF(box.x() - 6, box.y() + 11, box.width() + 12, box.height() - 18);
    return QRectF(box.x() - 6, box.y(), box.width() + 12, box.height());
}

// Lays the text out at the given size and checks the line count, the total height and the widest
// line. The font is a copy, so the caller's font keeps its size. A lineHeightFactor of 0 or less
// means the font's own line height.
bool textFits(const QString &text, QFont font, double pixelSize, int maxLines, const QSizeF &box, double lineHeightFactor)
{
    // QFont takes whole pixels and refuses sizes below 1, hence the rounding and the lower bound.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    QString shown = text;
    // QTextLayout does not break a line at a newline character; it does at the Unicode line
    // separator.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    // Wrapping only between words leaves an overlong word wider than the box. The check on the
    // widest line then rejects the size instead of letting the word be split.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    double height = 0;
    double widest = 0;
    // Uses the unrounded size: a factor of 1.1 at 50 px gives 55 a line, so three lines need a box
    // about 165 high.
    const double step = lineHeightFactor > 0 ? lineHeightFactor * pixelSize : 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        ++lines;
        height += step > 0 ? step : line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // The half pixel absorbs fractions in the measured sizes, which would otherwise reject a text
    // that fits exactly.
    return lines <= maxLines && height <= box.height() + 0.5 && widest <= box.width() + 0.5;
}

// Finds the largest whole size between half of largest and largest that passes textFits, by binary
// search. With 60 the range is 30 to 60 and 45 is tried first; if it fits, the search goes on in
// 46 to 60, otherwise in 30 to 44. This relies on a text that fits at one size also fitting at
// smaller ones.
double fitFontSize(const QString &text, QFont font, double largest, int maxLines, const QSizeF &box, double lineHeightFactor)
{
    // Tried first because largest may be fractional and the search below only visits whole sizes.
    // It also spares the search for names that fit at once.
    if (textFits(text, font, largest, maxLines, box, lineHeightFactor))
        return largest;
    int low = int(std::floor(largest / 2));
    int high = int(std::ceil(largest));
    int best = -1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (textFits(text, font, mid, maxLines, box, lineHeightFactor)) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    // When nothing fits, the lower bound is returned anyway, so the caller can still get a size at
    // which the text overflows its box.
    return best >= 0 ? best : std::floor(largest / 2);
}

// Takes the frame, tone and tag values from the preset, styles the tags one by one and leaves the
// name to PromoNameView::build. Only the Plain layout gets a scrim.
PromoCardView PromoCardView::build(const DesignSnapshot &design, const Promotion &promotion, bool single)
{
    PromoCardView view;
    const DesignConfig &c = design.config;
    const bool dark = design.dark;
    const bool light = !dark;
    view.layout = design.byPreset(PromoLayout::Plain, PromoLayout::Framed, PromoLayout::Marked);
    view.name = promotion.name;
    view.imageUrl = promotion.imageUrl.trimmed();
    view.single = single;
    view.stub = DesignedPicture::of(c.promotion_banner_placeholder, designedAsset(design.presetName()), design.placeholderImageBase);
    view.fill = design.byPreset(QColor(Qt::transparent), design.color("plain_1"), QColor(Qt::transparent));
    view.frame = design.byPreset(QColor(Qt::transparent), design.color("secondary"), design.color("basic_2"));
    view.toneBase = design.color(light ? "basic_1" : "plain_1");
    view.toneGradient = design.color(light ? "basic_1" : "basic_3");
    view.tagHeight = design.byPreset(design.measure.h(20), 20.0, 30.0);
    view.tagRadius = design.byPreset(4.0, 0.0, 0.0);
    view.tagBorder = design.byPreset(0.0, 0.0, 2.0);
    // An invalid QColor stands for "not configured"; the tag styles below test isValid before
    // using it.
    const QColor labelColor = c.banner_label_text_color.value_or(QColor());
    for (qsizetype i = 0; i < promotion.tags.size(); ++i) {
        // The first tag is the accented one and takes the "general" colour; those after it share a
        // quieter one.
        const bool first = i == 0;
        PromoTagView tag;
        tag.text = promotion.tags.at(i);
        const QColor accent = design.color(first ? "general" : "basic_3");
        design.onPreset(
            [&] {
                tag.fill = accent;
                tag.style = StyledText{design.scaled(styleOr(design, "small", 14)), design.color("basic_1")};
            },
            [&] {
                tag.fill = accent;
                tag.style = StyledText{design.scaled(styleOr(design, "small", 14)), labelColor.isValid() ? labelColor : design.color("basic_2")};
            },
            [&] {
                // Modern draws the tag as an outline: a border is set and the fill stays at its
                // default. A configured label colour applies from the second tag on, since the
                // first keeps "general".
                tag.text = design.upper(tag.text);
                tag.border = design.color(first ? "general" : "secondary");
                const QColor other = labelColor.isValid() ? labelColor : design.color("secondary");
                tag.style = StyledText{design.scaled(styleOr(design, "small_2", 14)), first ? design.color("general") : other};
            });
        view.tags.push_back(std::move(tag));
    }
    // Has to come before the scrim, which is computed from the name's colour.
    view.nameView = PromoNameView::build(design, promotion);
    // Basic sets its light name straight on the picture: on a light picture
    // (a white plate) it was gone.
    if (view.layout == PromoLayout::Plain)
        view.scrim = scrimFor(view.nameView.color);
    return view;
}

// Drops words from the end until the rest plus the ellipsis fits: "one two three" may become "one
// two…". The ellipsis is added even when the whole line fits, so this is for a line whose text
// goes on.
QString withEllipsis(const QString &line, const QFont &font, double width)
{
    const QFontMetricsF metrics(font);
    const QString ellipsis(QChar(0x2026));
    QString words = line.trimmed();
    while (metrics.horizontalAdvance(words + ellipsis) > width) {
        const qsizetype space = words.lastIndexOf(QLatin1Char(' '));
        // A single word is left, so it is cut inside the word instead; without this exit the loop
        // could not get any shorter.
        if (space <= 0)
            return metrics.elidedText(words + ellipsis, Qt::ElideRight, width);
        words = words.left(space).trimmed();
    }
    return words + ellipsis;
}

// The fill is settled early because the last step adjusts the four text colours against it. Any
// text colour added here must be set before that loop and listed in it.
RecommendationCardView RecommendationCardView::build(const DesignSnapshot &design, const Recommendation &recommendation, bool single)
{
    RecommendationCardView view;
    const DesignConfig &c = design.config;
    const bool dark = design.dark;
    view.name = design.upper(ToolsRichText::prepareDishName(recommendation.name));
    view.imageUrl = recommendation.imageUrl.trimmed();
    const QString weight = recommendation.weight > Decimal(0) ? money::groupedWhole(recommendation.weight) : QString();
    // The no-break space keeps the amount and its unit on one line.
    view.sizeText = recommendation.weightType.isEmpty() ? weight : weight + QChar(0x00A0) + recommendation.weightType;
    view.price = money::groupedWhole(recommendation.price);
    view.sign = money::joinedSuffix();
    view.fill = design.dishColorOf(view.imageUrl).value_or(design.color("plain_1"));
    view.radius = c.rounded_card.value_or(15);
    view.single = single;
    view.cover = c.getProductImageShape() == ProductImageShape::rectangle;
    view.placeholder = DesignedPicture::of(c.dish_placeholder, QStringLiteral("assets/images/dish_stub.svg"), design.placeholderImageBase);

    // Sizes at one card unit: the name's 12 is not scaled by the font
    // factor, the row's is (the views multiply both by their unit).
    TextStyle name = styleOr(design, "small", 12);
    // Overrides a size from the configured style; 7/6 of 12 makes a line height of 14.
    name.fontSize = 12;
    name.height = 7.0 / 6.0;
    name = withAxis(withAxis(name, QStringLiteral("wght"), 600), QStringLiteral("wdth"), 80);
    view.nameStyle = StyledText{name, design.byPreset(design.color("basic_3"), design.color("basic_2"),
                                                  design.color(dark ? "basic_3" : "basic_1"))};
    TextStyle row = styleOr(design, "small", 12);
    row.fontSize = 12;
    row.height = 7.0 / 6.0;
    // Scaling comes after the size is fixed at 12, or the assignment would wipe out the font
    // factor.
    row = design.scaled(row);
    if (design.presetName() == QLatin1String("basic"))
        row = withAxis(withAxis(row, QStringLiteral("wght"), 600), QStringLiteral("wdth"), 80);
    const QColor modernPrice = design.color(dark ? "basic_3" : "secondary");
    QColor price = c.product_list_price_text_color.value_or(design.byPreset(design.color("general"), design.color("general"), modernPrice));
    QColor sign = design.byPreset(design.color("dark_1"), design.color("dark_1"), design.color("basic_2"));
    // With background_dish set, the preset's colours replace both values, including a configured
    // price colour.
    if (c.background_dish) {
        price = design.byPreset(design.color("basic_3"), design.color("general"), modernPrice);
        sign = design.byPreset(design.color("basic_3"), design.color("dark_1"), design.color("basic_2"));
    }
    view.sizeStyle = StyledText{row, design.byPreset(design.color("dark_1"), design.color("dark_1"), design.color("basic_2"))};
    view.priceStyle = StyledText{row, price};
    view.signStyle = StyledText{row, sign};
    // Some preset pairs do not read on the card in every theme (modern dark
    // sets basic_3 on a near-white plain_1): each text colour moves just far
    // enough to read on the card's own fill, as on the order panel.
    for (StyledText *text : {&view.nameStyle, &view.sizeStyle, &view.priceStyle, &view.signStyle})
        text->color = readableVariant(text->color, view.fill);
    return view;
}

// Keeps the card's designed proportions: 427 wide gives 548 high for a lone card, 176 wide gives
// 225 for one in a group.
double RecommendationCardView::heightOf(double width, bool single)
{
    return single ? width * 548.0 / 427.0 : width * 225.0 / 176.0;
}

// A grouped card scales its insets in both directions, but the last value stops at 10: at width
// 352 the unit is 2, giving 32, 32, 32 and 10.
RecommendationCardView::Insets RecommendationCardView::insetsOf(double width, bool single)
{
    if (!single) {
        const double unit = width / 176.0;
        return {16 * unit, 16 * unit, 16 * unit, std::min(10.0, 10 * unit)};
    }
    // Designed at 427 px: 40 px around the texts and 14 more under them. A
    // lone card on a narrow panel is smaller, and fixed 40-px margins left
    // its name no room at all: below its designed width the room shrinks
    // with the card.
    const double factor = std::clamp(width / 427.0, 0.0, 1.0);
    // At width 213.5 the factor is 0.5, giving 20, 20, 27 and 5. Above 427 the clamp holds the
    // designed values, so a larger card gains room for its content and not for its margins.
    return {40 * factor, 40 * factor, 54 * factor, 10 * factor};
}

// Recommendations come first, in groups of up to four, then one entry for each promotion. Nine
// recommendations make groups of 4, 4 and 1, and the last is built as a single card. Empty lists
// give no entries.
std::vector<PromoEntry> promoEntries(const DesignSnapshot &design, const std::vector<Recommendation> &recommendations,
                                     const std::vector<Promotion> &promotions)
{
    std::vector<PromoEntry> entries;
    for (std::size_t i = 0; i < recommendations.size(); i += 4) {
        PromoEntry entry;
        const std::size_t end = std::min(recommendations.size(), i + 4);
        const bool single = end - i == 1;
        for (std::size_t j = i; j < end; ++j)
            entry.group.push_back(RecommendationCardView::build(design, recommendations[j], single));
        entries.push_back(std::move(entry));
    }
    // A promotion counts as single when it is the only promotion, even if recommendation entries
    // stand before it.
    for (const Promotion &promotion : promotions)
        entries.push_back(PromoEntry{PromoCardView::build(design, promotion, promotions.size() == 1), {}});
    return entries;
}

// Each preset sets only what it needs; fields it leaves out keep the defaults of SliderLook.
SliderLook SliderLook::decide(const DesignSnapshot &design)
{
    SliderLook look;
    const bool dark = design.dark;
    // These styles skip design.scaled, unlike those of the cards, so their sizes are still in
    // design units.
    const auto unscaled = [&design](std::string_view key) { return styleOr(design, key, 14); };
    design.onPreset(
        [&] {
            look.fill = design.color(dark ? "basic_1" : "basic_3");
            look.radius = 12;
            look.currentFill = design.color("secondary");
            look.currentBorder = Qt::transparent;
            look.currentBorderWidth = 1.5;
            look.otherFill = Qt::transparent;
            look.otherBorder = design.color(dark ? "light" : "secondary");
            look.otherBorderWidth = 1.5;
            look.text = dark ? StyledText{unscaled("small_2"), design.color("light")} : StyledText{unscaled("small"), design.color("plain_1")};
        },
        [&] {
            look.fill = design.color("basic_3");
            look.currentFill = design.color("general");
            QColor other = design.color("basic_2");
            // 102 of 255 is 40 % opacity, so the other marks are a faint form of "basic_2".
            other.setAlpha(102);
            look.otherFill = other;
            look.text = StyledText{unscaled("small"), design.color("basic_1")};
        },
        [&] {
            look.fill = design.color(dark ? "basic_1" : "plain_1");
            look.currentFill = design.color("secondary");
            look.otherFill = Qt::transparent;
            look.otherSize = 6;
            look.otherBorder = design.color(dark ? "basic_3" : "basic_2");
            look.otherBorderWidth = 2;
            TextStyle text = withWeight(unscaled("small_2"), 700);
            text.height = 1.0;
            look.text = StyledText{text, design.color(dark ? "basic_3" : "basic_1")};
        });
    return look;
}

// Builds the entries and the bar's measures, then collects the picture addresses to preload.
// Addresses are trimmed as on the cards, so both use the same string, and blank ones are skipped.
PromoBarView PromoBarView::build(const DesignSnapshot &design, const std::vector<Recommendation> &recommendations,
                                 const std::vector<Promotion> &promotions)
{
    PromoBarView view;
    view.entries = promoEntries(design, recommendations, promotions);
    // Modern has square corners whatever rounded_card says; the other two scale the configured
    // radius, or 16 without one.
    view.radius = design.byPreset(design.measure.f(design.config.rounded_card.value_or(16)), design.measure.f(design.config.rounded_card.value_or(16)), 0.0);
    view.cardSide = design.measure.wide ? design.measure.f(500) : design.measure.w(344);
    view.indicatorPadding = design.byPreset(design.measure.h(20), design.measure.h(10), design.measure.h(20));
    view.pagePaddingX = design.byPreset(0.0, 0.0, design.measure.w(20));
    view.pagePaddingY = design.byPreset(0.0, 0.0, design.measure.h(20));
    view.slider = SliderLook::decide(design);
    for (const Promotion &p : promotions)
        if (!p.imageUrl.trimmed().isEmpty())
            view.preload << p.imageUrl.trimmed();
    for (const Recommendation &r : recommendations)
        if (!r.imageUrl.trimmed().isEmpty())
            view.preload << r.imageUrl.trimmed();
    return view;
}

// The images are passed on as given, without trimming or filtering; the indicator looks the same
// as on the promo bar because both use SliderLook::decide.
IdleView IdleView::build(const DesignSnapshot &design, const QStringList &images)
{
    IdleView view;
    view.images = images;
    view.background = design.byPreset(design.color("plain_1"), design.color("basic_3"), design.color("general"));
    view.indicatorPadding = design.measure.h(20);
    view.slider = SliderLook::decide(design);
    return view;
}

} // namespace gs
