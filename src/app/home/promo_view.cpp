/*
 * Turns promotions and recommended dishes into plain values ready to paint: texts cut to a bound,
 * colours adjusted to read on what lies behind them, sizes and card positions. PromoBarView::build
 * settles paddings and the largest card side, derives from the room how many dishes share a page,
 * and then has promoEntries build the cards in groups of that size. Apart from that path stand the
 * functions that measure text against a font and a box: fitFontSize searches for a size with
 * textFits, and shownPieces cuts a coloured name with withEllipsis. The free functions hold no
 * state between calls and work from their arguments alone.
 */
#include "promo_view.h"
#include "vorlek_core/tools/text_ink.h"

#include "home/home_choice.h"
#include "services/service_assets.h"
#include "tools/bounded_text.h"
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
#include <memory>

namespace gs {

namespace {

// A key the design has no style for gives an empty style, and only a missing font size is filled
// in. The result therefore has a font size in every case, which PromoNameView::build relies on
// when it dereferences it.
TextStyle styleOr(const DesignSnapshot &design, std::string_view key, double defaultSize)
{
    TextStyle s = design.textStyle(key).value_or(TextStyle{});
    if (!s.fontSize)
        s.fontSize = defaultSize;
    return s;
}

// `text` to be laid out in `font`, wrapped at words; a '\n' breaks the line.
std::unique_ptr<QTextLayout> wrapping(const QString &text, const QFont &font)
{
    QString shown = text;
    // QTextLayout breaks at a line separator, not at '\n'. One character replaces one character,
    // so positions in the layout are still positions in `text`, which lineStarts and shownPieces
    // count on.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(shown, font);
    QTextOption option;
    // Wrapping at words leaves a word wider than the line in one piece, so a line can come out
    // wider than asked; textFits checks the widest line for this reason.
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    return layout;
}

// Any earlier value of the axis goes first, so the axis is listed once with the new value; the
// other axes stay as they were. The style is a copy, so calls can be nested to set several axes.
TextStyle withAxis(TextStyle s, const QString &axis, double value)
{
    std::erase_if(s.fontVariations, [&](const FontVariation &v) { return v.axis == axis; });
    s.fontVariations.push_back(FontVariation{axis, value});
    return s;
}

} // namespace

// Without a configured picture the bundled fallback is used. A configured one keeps only its last
// path part and is looked up among the bundled images, unless there is an image base: then its
// full value goes through useGlobalLinkIfNeed. Configured "a/b/Logo.SVG" without a base gives
// "qrc:/assets/images/Logo.SVG", and counts as SVG because the ending is compared in lower case.
DesignedPicture DesignedPicture::of(const std::optional<QString> &configured, const QString &fallback, const std::optional<QString> &imageBase)
{
    if (!configured)
        return DesignedPicture{QStringLiteral("qrc:/") + fallback, fallback.toLower().endsWith(QLatin1String(".svg"))};
    QString path = QStringLiteral("assets/images/") + configured->section(QLatin1Char('/'), -1);
    QString source = QStringLiteral("qrc:/") + path;
    if (imageBase) {
        path = useGlobalLinkIfNeed(*configured, *imageBase);
        source = path;
    }
    return DesignedPicture{source, path.toLower().endsWith(QLatin1String(".svg")), true};
}

// Transparent stands for "no marker": PromoCardView::build tests the alpha to tell whether a part
// of the name reads on a marker or on the darkened picture. It is returned both for a kind without
// a palette key and for one the active preset lists as missing, before the palette is asked.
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

PromoNameView PromoNameView::build(const DesignSnapshot &design, const Promotion &sent)
{
    Promotion promotion = sent;
    // The name is bounded before it is split into items, so the splitting and all later measuring
    // work on a text of limited length.
    promotion.name = boundedText(sent.name, textBound::kPromotionName);
    PromoNameView view;
    view.maxLines = design.byPreset(3, 3, 2);
    view.centred = design.byPreset(false, true, true);
    const bool dark = design.dark;
    TextStyle base = design.byPreset(styleOr(design, "basic", 60), styleOr(design, "title", 60), styleOr(design, "basic", 60));
    // Taken off before scaling, so the 2 is in design units: a 60 becomes 58 for a name of nine
    // characters or more, and a name of exactly eight keeps 60.
    if (design.presetName() == QLatin1String("modern") && promotion.name.size() > 8)
        base.fontSize = *base.fontSize - 2;
    view.style = design.scaled(base);
    // The scaled size is the natural upper end for a size search such as fitFontSize.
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
        // The last value marks every kind but plain text, also where markerColor gave transparent.
        // shownPieces uses it to keep such parts when a name is cut.
        view.pieces.push_back(PromoNamePiece{span.text, span.color, markerColor(design, span.type), span.type != TextItemType::text});
    }
    return view;
}

namespace {

// The joined text is the common coordinate system of the functions below: lineStarts returns
// positions in it and slice takes them.
QString joined(const std::vector<PromoNamePiece> &pieces)
{
    QString out;
    for (const PromoNamePiece &p : pieces)
        out += p.text;
    return out;
}

} // namespace

QString PromoNameView::text() const
{
    return joined(pieces);
}

// The marker reaches 6 beyond the text on either side. For the tall faces it is also pulled in, 11
// from the top and 7 from the bottom: a box 60 high at y 0 gets a marker from 11 to 53.
QRectF PromoNameView::markerRect(const QRectF &box) const
{
    if (tallMarkerFace)
        return QRectF(box.x() - 6, box.y() + 11, box.width() + 12, box.height() - 18);
    return QRectF(box.x() - 6, box.y(), box.width() + 12, box.height());
}

// Tells whether the text, wrapped at the box's width, stays within the line count, the width and
// the height. The font is taken by value, so the size tried here does not reach the caller's font.
bool textFits(const QString &text, QFont font, double pixelSize, int maxLines, const QSizeF &box, double lineHeightFactor)
{
    // A pixel size must be above 0, hence the floor of 1. The line step further down is computed
    // from the unrounded `pixelSize`.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    const std::unique_ptr<QTextLayout> wrapped = wrapping(text, font);
    QTextLayout &layout = *wrapped;
    layout.beginLayout();
    int lines = 0;
    double height = 0;
    double widest = 0;
    std::vector<double> heights;
    // A size searched for is tried many times: past the last line allowed
    // it fails already, and nothing more of the text is laid out.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (++lines > maxLines)
            break;
        line.setLineWidth(box.width());
        heights.push_back(line.height());
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // The width can be exceeded although the text was wrapped, by a single long word. Half a pixel
    // is allowed here and for the height, so that a rounding difference does not reject a size
    // that fits.
    if (lines > maxLines || widest > box.width() + 0.5)
        return false;
    // The lines stand apart as they will be drawn: further than designed
    // where an accent would touch the line above.
    const double step = lineHeightFactor > 0 ? inkLineHeight(font, text, box.width(), lineHeightFactor * pixelSize) : 0;
    // Without a line height factor each line counts with the height its own layout gave it; with
    // one, every line counts the same step. Three lines at a step of 40 need 120 and still pass in
    // a box 119.5 high.
    for (double lineHeight : heights)
        height += step > 0 ? step : lineHeight;
    return height <= box.height() + 0.5;
}

// The designed size is tried first, unrounded; only if it fails are whole sizes searched by
// halving, from half of it upwards. The search relies on a smaller size fitting wherever a larger
// one does.
double fitFontSize(const QString &text, QFont font, double largest, int maxLines, const QSizeF &box, double lineHeightFactor)
{
    if (textFits(text, font, largest, maxLines, box, lineHeightFactor))
        return largest;
    int low = int(std::floor(largest / 2));
    int high = int(std::ceil(largest));
    int best = -1;
    // For a largest size of 60 and a text that fits up to 44 the tries are 45 (too big), 37, 41,
    // 43 and 44, and 44 is returned.
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (textFits(text, font, mid, maxLines, box, lineHeightFactor)) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    // Where not even half the largest size fits, that half is returned all the same: 30 for 60.
    // The result is then no promise that the text fits, and the text has to be shortened as
    // shownPieces does.
    return best >= 0 ? best : std::floor(largest / 2);
}

PromoCardView PromoCardView::build(const DesignSnapshot &design, const Promotion &promotion, bool single)
{
    PromoCardView view;
    const DesignConfig &c = design.config;
    const bool dark = design.dark;
    const bool light = !dark;
    view.layout = design.byPreset(PromoLayout::Plain, PromoLayout::Framed, PromoLayout::Marked);
    view.name = boundedText(promotion.name, textBound::kPromotionName);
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
    // An invalid colour stands for "not configured"; the presets below test isValid before they
    // prefer it to their own colour.
    const QColor labelColor = c.banner_label_text_color.value_or(QColor());
    // Tags past the bound are left out. The first tag is the accented one in every preset, so the
    // order in which the tags arrive decides which one stands out.
    for (qsizetype i = 0; i < std::min(promotion.tags.size(), qsizetype(textBound::kTags)); ++i) {
        const bool first = i == 0;
        PromoTagView tag;
        tag.text = boundedText(promotion.tags.at(i), textBound::kName);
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
                tag.text = design.upper(tag.text);
                // This preset sets an outline and leaves the fill at its default, while the other
                // two set a fill; the contrast steps for tags therefore look at the fill's alpha.
                tag.border = design.color(first ? "general" : "secondary");
                const QColor other = labelColor.isValid() ? labelColor : design.color("secondary");
                tag.style = StyledText{design.scaled(styleOr(design, "small_2", 14)), first ? design.color("general") : other};
            });
        // A tag's text reads on its own fill (classic's light text on a
        // gold tag did not).
        if (tag.fill.alpha() == 255)
            tag.style.color = readableVariant(tag.style.color, tag.fill);
        view.tags.push_back(std::move(tag));
    }
    view.nameView = PromoNameView::build(design, promotion);
    // Basic sets its light name straight on the picture: on a light picture
    // (a white plate) it was gone.
    // Classic tones the whole picture only lightly: its name gets a veil of
    // its own, as basic's.
    if (view.layout == PromoLayout::Plain || view.layout == PromoLayout::Framed)
        view.scrim = scrimFor(view.nameView.color);
    // Modern darkens the picture from the top down behind its name; every
    // part of the name reads on that darkening over any picture: a part
    // straight on it moves just far enough from black to read there (a red
    // part on a dark red picture was lost), one on a marker reads on the
    // marker, and the darkening holds behind the whole name and its tags at
    // least as dark as the part that reads least needs.
    if (view.layout == PromoLayout::Marked) {
        const QColor black(Qt::black);
        // A part that only just reads on black would need the picture
        // blacked out; a little more lets the darkening stay a darkening.
        const double onBlack = kMinTextContrast + 0.5;
        // The strongest darkening any part needs so far. One darkening lies behind the whole name
        // and the tags, so the largest demand decides.
        double alpha = 0;
        for (PromoNamePiece &piece : view.nameView.pieces) {
            if (piece.marker.alpha() > 0) {
                piece.color = readableVariant(piece.color, piece.marker);
                // A part on a marker asks nothing of the darkening and must not raise it.
                continue;
            }
            piece.color = readableVariant(piece.color, black, onBlack);
            // Measured after the colour has moved: the veil is worked out for the colour that will
            // be drawn, not for the one the design gave.
            alpha = std::max(alpha, double(veilFor(piece.color, black).alphaF()));
        }
        view.nameView.color = readableVariant(view.nameView.color, black, onBlack);
        // The tags under the name stand on the same darkening.
        for (PromoTagView &tag : view.tags) {
            const QColor behind = tag.fill.alpha() > 0 ? tag.fill : black;
            // A tag with a fill needs only the plain text contrast on that fill; one without
            // stands on the darkening and gets the same extra margin as the name.
            tag.style.color = readableVariant(tag.style.color, behind, tag.fill.alpha() > 0 ? kMinTextContrast : onBlack);
            if (tag.fill.alpha() == 0) {
                // An outline is not text, so the lower contrast limit for graphics is enough. It
                // does not enter the darkening; the tag's text does.
                tag.border = readableVariant(tag.border, black, kNonTextContrast);
                alpha = std::max(alpha, double(veilFor(tag.style.color, black).alphaF()));
            }
        }
        view.darkening = black;
        // When each part of the name has a marker and each tag a fill, nothing asked for
        // darkening: alpha is still 0 and the picture stays as it is.
        view.darkening.setAlphaF(float(alpha));
    }
    return view;
}

// Meant for a line after which something is left out: the "…" is added even when all the words
// fit. Otherwise the line is cut at a space, and inside its first word only when not even that
// word fits with the "…".
QString withEllipsis(const QString &line, const QFont &font, double width)
{
    const QFontMetricsF metrics(font);
    const QString ellipsis(QChar(0x2026));
    const QString words = line.trimmed();
    const auto fits = [&](const QString &start) { return metrics.horizontalAdvance(start + ellipsis) <= width; };
    if (fits(words))
        return words + ellipsis;
    // The places the words may be cut: each space, from the line's start.
    // The longest start that fits is found by halving, each try measuring
    // one start, so a line of many words is measured a few times, not once
    // per word.
    std::vector<qsizetype> cuts;
    // A space counts only after a character that is not one, so a run of spaces gives one cut: "ab
    // cd ef" has the cuts 2 and 6. Starting at 1 loses nothing, as the trimmed text does not begin
    // with a space.
    for (qsizetype i = 1; i < words.size(); ++i)
        if (words.at(i) == QLatin1Char(' ') && words.at(i - 1) != QLatin1Char(' '))
            cuts.push_back(i);
    const auto startAt = [&](qsizetype cut) { return words.left(cut).trimmed(); };
    // `low` and `high` count cuts from the end of the line, so 0 is the longest start, and the
    // search finds the smallest count that fits. With the cuts 2 and 6, where only "ab…" fits, it
    // tries 2, then 6, ends at 1 and takes cut 2.
    qsizetype low = 0;
    qsizetype high = qsizetype(cuts.size());
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (fits(startAt(cuts[size_t(cuts.size() - 1 - mid)])))
            high = mid;
        else
            low = mid + 1;
    }
    // No start fits, or the line has no space at all. The text handed on carries the "…" because
    // in that form it was just found too wide, so elidedText has to shorten it; the bare word
    // might fit and would come back without any "…".
    if (low == qsizetype(cuts.size()))
        return metrics.elidedText(startAt(cuts.empty() ? words.size() : cuts.front()) + ellipsis, Qt::ElideRight, width);
    return startAt(cuts[size_t(cuts.size() - 1 - low)]) + ellipsis;
}

namespace {

// Where each line of `text` starts, wrapped at `width` (a '\n' breaks).
QList<qsizetype> lineStarts(const QString &text, const QFont &font, double width)
{
    const std::unique_ptr<QTextLayout> wrapped = wrapping(text, font);
    QTextLayout &layout = *wrapped;
    layout.beginLayout();
    QList<qsizetype> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next line is created, since the next line starts where
        // this one ends.
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    return starts;
}

// `pieces` from character `from` on (to `to`, -1: the end).
std::vector<PromoNamePiece> slice(const std::vector<PromoNamePiece> &pieces, qsizetype from, qsizetype to = -1)
{
    std::vector<PromoNamePiece> out;
    // The position of the current piece in the joined text. Each piece gives its overlap with the
    // range and keeps its colours; one without overlap is dropped. From "abcd" and "efg" the range
    // 2 to 6 gives "cd" and "ef".
    qsizetype at = 0;
    for (const PromoNamePiece &piece : pieces) {
        const qsizetype start = std::max(from, at);
        const qsizetype end = to < 0 ? at + piece.text.size() : std::min(to, at + piece.text.size());
        if (end > start) {
            PromoNamePiece part = piece;
            part.text = piece.text.mid(start - at, end - start);
            out.push_back(std::move(part));
        }
        at += piece.text.size();
    }
    return out;
}

} // namespace

// Shortens a name to `maxLines` lines while keeping each part's colour and marker. The lines
// before the last allowed one pass unchanged; the last is cut with "…", in such a way that
// marked-up parts survive in preference to plain words. The font must already have its final size,
// because line starts and widths are measured with it.
std::vector<PromoNamePiece> shownPieces(const std::vector<PromoNamePiece> &pieces, const QFont &font, double width, int maxLines)
{
    const QString text = joined(pieces);
    const QList<qsizetype> starts = lineStarts(text, font, width);
    // Also the way out for an empty name. Past this point the text has at least two lines, so
    // `pieces` is not empty and front() below is valid.
    if (maxLines < 1 || starts.size() <= maxLines)
        return pieces;
    const qsizetype lastStart = starts.at(maxLines - 1);
    std::vector<PromoNamePiece> shown = slice(pieces, 0, lastStart);
    // The tail is everything from the last allowed line on, including what wrapped onto later
    // lines, because the cut has to choose from all of it.
    std::vector<PromoNamePiece> tail = slice(pieces, lastStart);
    // The tail must end up on one line, so its breaks become spaces; the lengths do not change.
    for (PromoNamePiece &p : tail)
        p.text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The colour of the name's plain words, for the words cut and "…".
    const auto plain = std::find_if(pieces.begin(), pieces.end(), [](const PromoNamePiece &p) { return !p.marked; });
    const QColor plainColor = (plain != pieces.end() ? *plain : pieces.front()).color;
    const QString ellipsis(QChar(0x2026));
    const QFontMetricsF metrics(font);
    // The words that fit and "…", in the colours they had.
    const QString lastLine = joined(tail);
    const QString cut = withEllipsis(lastLine, font, width);
    // Drops the "…" that withEllipsis put at the end, to find the same words again in the coloured
    // pieces.
    const QString words = cut.left(cut.size() - 1);
    qsizetype lead = 0;
    while (lead < lastLine.size() && lastLine.at(lead).isSpace())
        ++lead;
    // withEllipsis trims its line, so the white space in front is added back to get a position in
    // the tail. For " big sale now" cut to "big sale…", lead is 1 and the words are 8 long, so the
    // cut ends at 9.
    const qsizetype cutEnd = lead + words.size();
    const auto isMarked = [](const PromoNamePiece &p) { return p.marked && !p.text.trimmed().isEmpty(); };
    const auto first = std::find_if(tail.begin(), tail.end(), isMarked);
    const auto last = std::find_if(tail.rbegin(), tail.rend(), isMarked);
    // last.base() points just past the last marked-up piece, so this is the position where that
    // piece ends, without trailing white space; 0 when the tail has no marked-up text.
    const qsizetype markedEnd = first == tail.end() ? 0 : joined(std::vector<PromoNamePiece>(tail.begin(), last.base())).trimmed().size() + lead;
    // The plain case: there is no marked-up part, or the cut falls after the last one, so cutting
    // by words loses none of them.
    if (first == tail.end() || cutEnd >= markedEnd) {
        std::vector<PromoNamePiece> kept = slice(tail, lead, cutEnd);
        // If the pieces do not spell exactly the words that were measured, the measured words win
        // and are drawn as one plain piece: text of another width could overrun the line.
        if (joined(kept) != words)
            kept = {PromoNamePiece{words, plainColor}};
        for (PromoNamePiece &p : kept)
            shown.push_back(std::move(p));
        shown.push_back(PromoNamePiece{ellipsis, plainColor});
        return shown;
    }
    // The cut would drop a marked-up part: it stays whole (with what stands
    // between such parts), the plain words before it take what is left of
    // the line, and those after it go.
    std::vector<PromoNamePiece> kept(first, last.base());
    // Mere white space after the last marked-up part does not count as dropped and gets no "…".
    const bool dropsAfter = !joined(std::vector<PromoNamePiece>(last.base(), tail.end())).trimmed().isEmpty();
    const QString keptText = joined(kept).trimmed();
    // The closing "…" is included in the width only when it will be drawn.
    const double keptWidth = metrics.horizontalAdvance(keptText + (dropsAfter ? ellipsis : QString()));
    if (keptWidth > width) {
        // Too wide for a line of its own: the marked-up part itself is cut,
        // rather than left out for plain words.
        PromoNamePiece part = *first;
        // Several marked-up parts become one piece here, with the colour and marker of the first.
        part.text = withEllipsis(keptText, font, width);
        shown.push_back(std::move(part));
        return shown;
    }
    const QString before = joined(std::vector<PromoNamePiece>(tail.begin(), first)).trimmed();
    QString leading;
    if (!before.isEmpty()) {
        const QString space(QLatin1Char(' '));
        if (metrics.horizontalAdvance(before + space) + keptWidth <= width) {
            leading = before + space;
        } else {
            // The plain words get what the kept parts and one space leave: for a line of 300, kept
            // parts of 180 and a space of 5, that is 115.
            leading = withEllipsis(before, font, width - keptWidth - metrics.horizontalAdvance(space));
            // In a very small rest elidedText may have nothing to give; a bare "…" then still
            // shows that words are left out.
            if (!leading.endsWith(ellipsis))
                leading = ellipsis;
            leading += space;
        }
        shown.push_back(PromoNamePiece{leading, plainColor});
    }
    // keptWidth was measured on trimmed text, so the white space at both ends has to go for the
    // line to keep that width. The first and the last kept piece each hold more than white space,
    // so neither loop empties its piece.
    while (!kept.front().text.isEmpty() && kept.front().text.front().isSpace())
        kept.front().text.remove(0, 1);
    while (!kept.back().text.isEmpty() && kept.back().text.back().isSpace())
        kept.back().text.chop(1);
    for (PromoNamePiece &p : kept)
        shown.push_back(std::move(p));
    if (dropsAfter)
        shown.push_back(PromoNamePiece{ellipsis, plainColor});
    return shown;
}

RecommendationCardView RecommendationCardView::build(const DesignSnapshot &design, const Recommendation &recommendation, bool single)
{
    RecommendationCardView view;
    const DesignConfig &c = design.config;
    const bool dark = design.dark;
    // The name is bounded first, then prepared, and put in the design's letter case last.
    view.name = design.upper(ToolsRichText::prepareDishName(boundedText(recommendation.name, textBound::kName)));
    view.imageUrl = recommendation.imageUrl.trimmed();
    const QString weight = recommendation.weight > Decimal(0) ? money::groupedWhole(recommendation.weight) : QString();
    const QString weightType = boundedText(recommendation.weightType, textBound::kName);
    // The no-break space keeps the number and its unit on one line.
    view.sizeText = weightType.isEmpty() ? weight : weight + QChar(0x00A0) + weightType;
    view.price = money::groupedWhole(recommendation.price);
    view.sign = money::joinedSuffix();
    // The dish's own colour is looked up by the trimmed picture address, so imageUrl must be set
    // before this line. All four text colours are checked against this fill at the end.
    view.fill = design.dishColorOf(view.imageUrl).value_or(design.color("plain_1"));
    view.radius = c.rounded_card.value_or(15);
    view.single = single;
    view.cover = c.getProductImageShape() == ProductImageShape::rectangle;
    view.placeholder = DesignedPicture::of(c.dish_placeholder, QStringLiteral("assets/images/dish_stub.svg"), design.placeholderImageBase);

    // Sizes at one card unit: the name's 12 is not scaled by the font
    // factor, the row's is (the views multiply both by their unit).
    TextStyle name = styleOr(design, "small", 12);
    name.fontSize = 12;
    // textRoom divides by the same 7/6, for the name and for the row below; a change of this line
    // spacing has to be made there too.
    name.height = 7.0 / 6.0;
    name = withAxis(withAxis(name, QStringLiteral("wght"), 600), QStringLiteral("wdth"), 80);
    view.nameStyle = StyledText{name, design.byPreset(design.color("basic_3"), design.color("basic_2"),
                                                  design.color(dark ? "basic_3" : "basic_1"))};
    TextStyle row = styleOr(design, "small", 12);
    row.fontSize = 12;
    row.height = 7.0 / 6.0;
    row = design.scaled(row);
    // The weight and width axes go to the row in the basic preset only, while the name gets them
    // in every preset.
    if (design.presetName() == QLatin1String("basic"))
        row = withAxis(withAxis(row, QStringLiteral("wght"), 600), QStringLiteral("wdth"), 80);
    const QColor modernPrice = design.color(dark ? "basic_3" : "secondary");
    QColor price = c.product_list_price_text_color.value_or(design.byPreset(design.color("general"), design.color("general"), modernPrice));
    QColor sign = design.byPreset(design.color("dark_1"), design.color("dark_1"), design.color("basic_2"));
    // With a dish background the preset decides the price colour again, and this also replaces a
    // configured price colour, so the step has to follow the one above.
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

// The two card shapes: 427 by 548 for a lone card, 176 by 225 for one in a grid. DishGrid::of uses
// the same ratios the other way round to get a width from a height, so both places must change
// together.
double RecommendationCardView::heightOf(double width, bool single)
{
    return single ? width * 548.0 / 427.0 : width * 225.0 / 176.0;
}

RecommendationCardView::Insets RecommendationCardView::insetsOf(double width, bool single)
{
    if (!single) {
        // In a grid the insets grow with the card without limit, but the gap stops at 10: a card
        // 352 wide has insets of 32 and a gap of 10.
        const double unit = width / 176.0;
        return {16 * unit, 16 * unit, 16 * unit, std::min(10.0, 10 * unit)};
    }
    // Designed at 427 px: 40 px around the texts and 14 more under them. A
    // lone card on a narrow panel is smaller, and fixed 40-px margins left
    // its name no room at all: below its designed width the room shrinks
    // with the card.
    const double factor = std::clamp(width / 427.0, 0.0, 1.0);
    // Above 427 the factor stays 1. At 213.5 it is 0.5, which gives 20, 20, 27 and 5.
    return {40 * factor, 40 * factor, 54 * factor, 10 * factor};
}

// Text is not drawn below the readable size, however small the card; dishesPerPageIn picks the
// number of dishes so that grid cards have room for it.
double RecommendationCardView::textSize(double designed)
{
    return std::max(kReadableTextSize, designed);
}

// The largest text size for which the card's three lines fit under its picture. A grid card 176
// wide is 225 high; less 135 for the picture, 16 and 16 for the insets and 10 for the gap, 48 is
// left, or 16 per line and a size of about 13.7. A card too small for any text gives 0 rather than
// a negative size.
double RecommendationCardView::textRoom(double width, bool single)
{
    const Insets insets = insetsOf(width, single);
    const double picture = 135 * width / 176;
    const double room = heightOf(width, single) - picture - insets.top - insets.bottom - insets.gap;
    // Three lines (two of name, one of size and price) 7/6 of the size apart.
    return std::max(0.0, room / 3 / (7.0 / 6.0));
}

// Finds the widest card that fits the area in both directions, rounded down to a whole pixel, and
// a position for each of `count` cards. An empty area or no cards gives a grid without positions.
DishGrid DishGrid::of(const QSizeF &area, int count, int rows, const QSizeF &gap)
{
    DishGrid grid;
    const double width = area.width();
    const double height = area.height();
    if (count <= 0 || width <= 0 || height <= 0)
        return grid;
    if (count == 1) {
        // In an area of 500 by 548 the height decides: the card is 427 wide and stands at 37, 0.
        grid.cardWidth = std::floor(std::min(width, height * 427.0 / 548.0));
        const double cardHeight = RecommendationCardView::heightOf(grid.cardWidth, true);
        grid.positions.push_back(QPointF(std::round((width - grid.cardWidth) / 2), std::round((height - cardHeight) / 2)));
        return grid;
    }
    const double gapX = gap.width();
    const double gapY = gap.height();
    const double cellWidth = (width - gapX) / 2;
    const double cellHeight = rows == 1 ? height : (height - gapY) / 2;
    // A gap larger than the area would make the cell negative; the card is then 0 wide.
    grid.cardWidth = std::max(0.0, std::floor(std::min(cellWidth, cellHeight * 176.0 / 225.0)));
    const double cardHeight = RecommendationCardView::heightOf(grid.cardWidth, false);
    // A lone card of a pair stands where the pair's first would.
    const double left = (width - 2 * grid.cardWidth - gapX) / 2;
    const bool onePair = count == 2 && rows != 1;
    for (int i = 0; i < count; ++i) {
        const int row = i / 2;
        const double x = left + (i % 2) * (grid.cardWidth + gapX);
        // Rows are stacked from the bottom, so the first two cards stand in the lower row. A pair
        // on a page laid out for two rows stands just above the middle instead. In a height of 460
        // with a gap of 10 and cards 225 high, the pair is at 0, while four cards have their first
        // row at 235 and the second at 0.
        const double y = onePair ? height / 2 - cardHeight - gapY / 2 : height - (row + 1) * cardHeight - row * gapY;
        grid.positions.push_back(QPointF(std::round(x), std::round(y)));
    }
    return grid;
}

std::vector<PromoEntry> promoEntries(const DesignSnapshot &design, const std::vector<Recommendation> &recommendations,
                                     const std::vector<Promotion> &promotions, int perPage)
{
    std::vector<PromoEntry> entries;
    // A step of 0 would never end the loop below, and a negative count would turn into a huge one;
    // both become 1.
    const std::size_t step = std::size_t(std::clamp(perPage, 1, 4));
    for (std::size_t i = 0; i < recommendations.size(); i += step) {
        PromoEntry entry;
        const std::size_t end = std::min(recommendations.size(), i + step);
        // Decided for each group: five dishes at four per page give a group of four and a last
        // group whose one card is built as a lone card, with that card's shape and insets.
        const bool single = end - i == 1;
        for (std::size_t j = i; j < end; ++j)
            entry.group.push_back(RecommendationCardView::build(design, recommendations[j], single));
        entries.push_back(std::move(entry));
    }
    // The promotions follow after all the dishes, each as an entry of its own with an empty group.
    for (const Promotion &promotion : promotions)
        entries.push_back(PromoEntry{PromoCardView::build(design, promotion, promotions.size() == 1), {}});
    return entries;
}

SliderLook SliderLook::decide(const DesignSnapshot &design)
{
    SliderLook look;
    const bool dark = design.dark;
    // These text styles skip design.scaled, unlike those of the cards.
    const auto unscaled = [&design](std::string_view key) { return styleOr(design, key, 14); };
    // One of the three branches runs, for the active preset; a value that its branch does not set
    // keeps the default of SliderLook.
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
            // 102 of 255 makes the other pages' fill 40 % opaque.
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

// The order of the steps matters: groupArea reads cardSide, indicatorPadding and the page paddings
// from the view, so they are set before it is called, and the number of dishes per page must be
// known before the entries are grouped.
PromoBarView PromoBarView::build(const DesignSnapshot &design, const std::vector<Recommendation> &recommendations,
                                 const std::vector<Promotion> &promotions, const QSizeF &room)
{
    PromoBarView view;
    view.radius = design.byPreset(design.measure.f(design.config.rounded_card.value_or(16)), design.measure.f(design.config.rounded_card.value_or(16)), 0.0);
    view.cardSide = design.measure.wide ? design.measure.f(500) : design.measure.w(344);
    view.indicatorPadding = design.byPreset(design.measure.h(20), design.measure.h(10), design.measure.h(20));
    view.pagePaddingX = design.byPreset(0.0, 0.0, design.measure.w(20));
    view.pagePaddingY = design.byPreset(0.0, 0.0, design.measure.h(20));
    view.slider = SliderLook::decide(design);
    view.dishGap = QSizeF(design.measure.w(10), design.measure.h(10));
    // Without a known room the default number of dishes and rows stays.
    if (!room.isEmpty()) {
        view.dishesPerPage = dishesPerPageIn(view.groupArea(room, design.measure), view.dishGap);
        view.dishRows = view.dishesPerPage == 4 ? 2 : 1;
    }
    // Both lists are capped before any card is built, so long lists cost no more than what can be
    // shown, and only pictures of shown entries are preloaded.
    const std::vector<Recommendation> dishes(recommendations.begin(),
                                             recommendations.begin() + std::ptrdiff_t(std::min(recommendations.size(), kShownDishes)));
    const std::vector<Promotion> shown(promotions.begin(), promotions.begin() + std::ptrdiff_t(std::min(promotions.size(), kShownPromotions)));
    view.entries = promoEntries(design, dishes, shown, view.dishesPerPage);
    // Promotion pictures come before dish pictures here, although the entries run the other way
    // round. Blank addresses are left out, and the rest are trimmed just as the cards trim theirs.
    for (const Promotion &p : shown)
        if (!p.imageUrl.trimmed().isEmpty())
            view.preload << p.imageUrl.trimmed();
    for (const Recommendation &r : dishes)
        if (!r.imageUrl.trimmed().isEmpty())
            view.preload << r.imageUrl.trimmed();
    return view;
}

QSizeF PromoBarView::barRoom(const DisplayMeasure &measure, double identityHeight)
{
    // The left panel's column: 20 around it, 20 between the identity card
    // and the bar.
    const PanelFlex flex = PanelFlex::of(measure.wide);
    // The left panel's share of the view's width, by the two flex weights.
    const double panel = measure.viewWidth() * flex.left / (flex.left + flex.right);
    return QSizeF(panel - measure.w(40), std::max(0.0, measure.viewHeight() - measure.h(40) - measure.h(20) - identityHeight));
}

// The part of a page left for dish cards: at most cardSide in both directions, less the page
// paddings and the strip kept free below. With cardSide 500, a room of 600 by 700, no page
// padding, an indicator padding of 20 and a scaled 20 of 20, it is 500 by 440. Too small a room
// gives 0, which DishGrid::of accepts.
QSizeF PromoBarView::groupArea(const QSizeF &room, const DisplayMeasure &measure) const
{
    const double width = std::min(cardSide, room.width() - 2 * pagePaddingX);
    const double height = std::min(cardSide, room.height() - 2 * pagePaddingY);
    return QSizeF(std::max(0.0, width), std::max(0.0, height - indicatorPadding - 20 - measure.h(20)));
}

// Tries the fullest page first and takes the first one whose cards have room for text of readable
// size, the same limit textSize enforces when drawing. One dish is the last resort and is not
// tested.
int PromoBarView::dishesPerPageIn(const QSizeF &groupArea, const QSizeF &gap)
{
    const auto holds = [&](int count, int rows) {
        return RecommendationCardView::textRoom(DishGrid::of(groupArea, count, rows, gap).cardWidth, false) >= kReadableTextSize;
    };
    if (holds(4, 2))
        return 4;
    if (holds(2, 1))
        return 2;
    return 1;
}

// The pictures are taken over in their order, and the page indicator shares its look with the
// promo bar through SliderLook::decide.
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
