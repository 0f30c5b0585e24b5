#pragma once

#include "home/order_view.h"
#include "models/app_context.h"
#include "vorlek_core/tools/text_item.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace gs {

// No text a guest must read on a carousel card is set smaller, whatever the
// card's size: a smaller card is not drawn instead (fewer cards a page).
inline constexpr double kReadableTextSize = 12;

// A picture the design configures (stub, dish placeholder): a packaged
// asset ("qrc:/assets/images/…") or, while the build configuration comes
// from the debug back end, a network address; vector or raster by its name.
struct DesignedPicture {
    QString source;
    bool svg = false;
    // The design's own picture (covers its space) rather than the packaged one.
    bool configured = false;
    bool operator==(const DesignedPicture &) const = default;

    // `configured` is the design value; `fallback` the packaged default;
    // `imageBase` where the design's own pictures come from instead of the
    // package (DesignSnapshot::placeholderImageBase).
    static DesignedPicture of(const std::optional<QString> &configured, const QString &fallback, const std::optional<QString> &imageBase);
};

// One piece of a promotion name as drawn, with the box behind it (a
// transparent marker draws nothing).
struct PromoNamePiece {
    QString text;
    QColor color;
    QColor marker = Qt::transparent;
    // A marked-up part (a code, a coloured part), not the name's plain words.
    bool marked = false;
    bool operator==(const PromoNamePiece &) const = default;
};

// The promotion name: pieces, base style, fitting range and marker shape.
struct PromoNameView {
    std::vector<PromoNamePiece> pieces;
    TextStyle style;
    // The colour of the name's plain words.
    QColor color;
    int maxLines = 3;
    bool centred = false;
    // The largest size L (the style's, 60 without one); the smallest is L/2.
    double largest = 60;
    // Brand display faces sit high in their boxes: their markers move down
    // and lose height.
    bool tallMarkerFace = false;
    bool operator==(const PromoNameView &) const = default;

    static PromoNameView build(const DesignSnapshot &design, const Promotion &promotion);
    QString text() const;
    // The marker of `box` (a text box of a colour piece).
    QRectF markerRect(const QRectF &box) const;
};

// The largest whole font size in [floor(largest/2), ceil(largest)] at which
// `text` set in `font` fits `box` in at most `maxLines` lines (and `largest`
// itself when it fits); floor(largest/2) when none does. Lays the text out
// at most about log2(largest/2) + 1 times.
double fitFontSize(const QString &text, QFont font, double largest, int maxLines, const QSizeF &box, double lineHeightFactor = 0);
// The words of `line` that fit `width` in `font` with "…" after them, for
// the last line of a name cut at its line limit; a single word too long for
// the line is cut where it must.
QString withEllipsis(const QString &line, const QFont &font, double width);
// The pieces of a name as shown in at most `maxLines` lines `width` wide
// in `font` (its size set): all of them where they fit; else the last line
// ends with the words that fit and "…" (withEllipsis). The marked-up parts
// that would fall past the cut stay on that line whole while it can hold
// them, and the plain words before them give way instead (the discount is
// what the name is for).
std::vector<PromoNamePiece> shownPieces(const std::vector<PromoNamePiece> &pieces, const QFont &font, double width, int maxLines);
// Whether `text` fits `box` at `pixelSize` in at most `maxLines` lines.
bool textFits(const QString &text, QFont font, double pixelSize, int maxLines, const QSizeF &box, double lineHeightFactor = 0);

struct PromoTagView {
    QString text;
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    StyledText style;
    bool operator==(const PromoTagView &) const = default;
};

// A promotion card's shape: picture, tags and name (plain); toned picture in
// thin lines (framed); darkened picture in corner marks (marked).
enum class PromoLayout { Plain, Framed, Marked };

// One promotion card as its preset draws it.
struct PromoCardView {
    PromoLayout layout = PromoLayout::Plain;
    QString name;
    QString imageUrl;
    bool single = false;
    DesignedPicture stub;
    QColor fill = Qt::transparent;
    QColor frame;
    // Classic tone: the base layer and the gradient's colour.
    QColor toneBase, toneGradient;
    std::vector<PromoTagView> tags;
    double tagHeight = 20;
    double tagRadius = 0;
    double tagBorder = 0;
    PromoNameView nameView;
    // Laid under the plain card's tags and name so that the name reads on
    // any picture; transparent where the layout has its own darkening.
    QColor scrim = Qt::transparent;
    // Marked: the darkening behind the whole name, at its least (black with
    // the alpha it keeps down to the name's last line).
    QColor darkening = Qt::transparent;
    bool operator==(const PromoCardView &) const = default;

    static PromoCardView build(const DesignSnapshot &design, const Promotion &promotion, bool single);
};

// One recommendation card: texts ready to draw, colours and styles at one
// card unit (the views multiply font sizes by their card's unit).
struct RecommendationCardView {
    QString name;
    QString imageUrl;
    QString sizeText;
    QString price;
    QString sign;
    QColor fill;
    double radius = 15;
    bool single = false;
    // The picture covers its box (rectangle shape) or fits in it.
    bool cover = false;
    DesignedPicture placeholder;
    StyledText nameStyle, sizeStyle, priceStyle, signStyle;
    bool operator==(const RecommendationCardView &) const = default;

    static RecommendationCardView build(const DesignSnapshot &design, const Recommendation &recommendation, bool single);
    // Proportions: 427 : 548 alone on a page, else 176 : 225.
    static double heightOf(double width, bool single);

    // The room around the texts of a card `width` pixels wide: beside them,
    // between the picture and the name, under the price, and between the
    // name and the size and price row.
    struct Insets {
        double side = 0;
        double top = 0;
        double bottom = 0;
        double gap = 0;
        bool operator==(const Insets &) const = default;
    };
    static Insets insetsOf(double width, bool single);

    // The size a card's text is set at: its designed size (12 card units),
    // never below kReadableTextSize.
    static double textSize(double designed);
    // The largest text size whose two name lines, gap and size and price row
    // fit under the picture of a card `width` wide.
    static double textRoom(double width, bool single);
};

// Where a page's dish cards stand in the room the page gives them, in whole
// pixels: a card's fill and its picture end on the same pixel (with a
// fractional width the fill reached one pixel further than the picture).
struct DishGrid {
    double cardWidth = 0;
    // Top-left corners, in the cards' order.
    std::vector<QPointF> positions;
    bool operator==(const DishGrid &) const = default;

    // `count` cards (1 to 4) in `area`. One card stands alone, centred, at
    // 427 : 548. More stand in pairs at 176 : 225: in `rows` 2 (the designed
    // page of four) the first pair at the bottom, the second above it, and a
    // lone pair in the upper half; in `rows` 1 one pair at the bottom across
    // the whole height. A lone card of a pair stands at the left. `gap`:
    // between the cards of a pair and between the rows.
    static DishGrid of(const QSizeF &area, int count, int rows, const QSizeF &gap);
};

// One carousel entry: a promotion, or a group of one to four dishes.
struct PromoEntry {
    std::optional<PromoCardView> promotion;
    std::vector<RecommendationCardView> group;
    bool operator==(const PromoEntry &) const = default;
};

// The recommendations cut into groups of `perPage` (the last may hold
// fewer), then the promotions; a promotion is `single` when it is the only
// one.
std::vector<PromoEntry> promoEntries(const DesignSnapshot &design, const std::vector<Recommendation> &recommendations,
                                     const std::vector<Promotion> &promotions, int perPage = 4);

// The indicator of both carousels: dots below six entries, else a text.
struct SliderLook {
    QColor fill;
    double radius = 0;
    QColor currentFill, currentBorder;
    double currentSize = 10;
    double currentBorderWidth = 0;
    QColor otherFill, otherBorder;
    double otherSize = 10;
    double otherBorderWidth = 0;
    StyledText text;
    bool operator==(const SliderLook &) const = default;

    static SliderLook decide(const DesignSnapshot &design);
};

// The promotion carousel of the left panel.
struct PromoBarView {
    // A carousel turns a page every few seconds while the guest pays: the
    // first of the dishes and promotions a context sends fill it, and no
    // more pages are built nor pictures asked for than these.
    static constexpr std::size_t kShownDishes = 40;
    static constexpr std::size_t kShownPromotions = 20;

    std::vector<PromoEntry> entries;
    double radius = 16;
    // The card's side: 500f on a wide screen, else 344w.
    double cardSide = 344;
    double indicatorPadding = 20;
    // Inner padding of each page (modern only).
    double pagePaddingX = 0, pagePaddingY = 0;
    SliderLook slider;
    // Dish cards a page: 4 in two rows as designed, else 2 in one row, else
    // 1 (dishesPerPageIn).
    int dishesPerPage = 4;
    int dishRows = 2;
    // Between the cards of a pair (10w) and between the rows (10h).
    QSizeF dishGap{10, 10};
    // Every picture to load before its card comes into view.
    QStringList preload;
    bool operator==(const PromoBarView &) const = default;

    // `room`: the bar's size on the left panel (barRoom); an empty one keeps
    // the designed four a page.
    static PromoBarView build(const DesignSnapshot &design, const std::vector<Recommendation> &recommendations,
                              const std::vector<Promotion> &promotions, const QSizeF &room = {});
    // The bar's size under an identity card `identityHeight` high (0: none)
    // on the left panel of the view.
    static QSizeF barRoom(const DisplayMeasure &measure, double identityHeight);
    // The room a page's dish cards share in a bar of `room`: the card
    // square, inside the page padding, above the indicator.
    QSizeF groupArea(const QSizeF &room, const DisplayMeasure &measure) const;
    // The most cards a page whose cards still hold their texts at
    // kReadableTextSize: 4 (two rows), else 2 (one row), else 1.
    static int dishesPerPageIn(const QSizeF &groupArea, const QSizeF &gap);
};

// The greeting carousel between orders.
struct IdleView {
    QStringList images;
    QColor background;
    double indicatorPadding = 20;
    SliderLook slider;
    bool operator==(const IdleView &) const = default;

    static IdleView build(const DesignSnapshot &design, const QStringList &images);
};

// The marker colour of a colour piece: the preset's value of that name where
// the preset has one, transparent otherwise.
QColor markerColor(const DesignSnapshot &design, TextItemType type);

} // namespace gs
