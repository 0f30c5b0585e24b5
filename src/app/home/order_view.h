#pragma once

#include "tools/money.h"
#include "decimal.h"
#include "home/design_snapshot.h"
#include "models/app_context.h"
#include "vorlek_core/models/text_style.h"

#include <QColor>
#include <QList>
#include <QString>
#include <vector>

namespace gs {

// A text style scaled for the display, with the colour it is drawn in.
struct StyledText {
    TextStyle style;
    QColor color;
    bool operator==(const StyledText &) const = default;
};

// The order panel's colours and styles, decided once for the active preset
// and theme; a row picks between the two values of a pair by its own state.
struct OrderLook {
    QColor titleFill;
    StyledText title;
    QColor serviceIcon;
    QColor divider;
    StyledText productName;
    // Quantity, price and " ₽" of a product.
    StyledText productNumber;
    StyledText modifiersHeader;
    // The quiet cue over the list that tells how many lines scrolled away.
    StyledText moreAbove;
    QColor modifiersRule;
    double modifiersRuleThickness = 1.0;
    StyledText modifierName;
    // Quantity and " ₽" of a modifier; its price is drawn in modifierPrice*.
    StyledText modifierNumber;
    QColor modifierPrice;
    QColor modifierPricePositive;
    TextStyle loyaltyLabel;
    TextStyle loyaltyBig;
    QColor promotionsFill, promotionsFillInactive, promotionsText, promotionsTextInactive;
    QColor pointsFill, pointsFillInactive, pointsText, pointsTextInactive;
    // Behind a line that just arrived, at its brightest; opaque.
    QColor arrivalMark;

    static OrderLook decide(const DesignSnapshot &design);
    bool operator==(const OrderLook &) const = default;
};

// A tint over the order column of the first of `accents` that stands apart
// from it, as strong as leaves every one of `texts` reading on it: at 4.5:1,
// or as well as on the column where that is less. The column itself where
// no tint does.
QColor arrivalMarkOf(const QColor &column, const QList<QColor> &accents, const QList<QColor> &texts);

// The home screen's own colours by preset: the left panel's fill, the
// background behind the order panel and the colour for status-bar styling.
struct HomeLook {
    QColor leftPanel;
    QColor background;
    QColor statusBar;

    static HomeLook decide(const DesignSnapshot &design);
    bool operator==(const HomeLook &) const = default;
};

// One modifier as drawn: the price only when the quantity is above 0.
struct OrderModifierRow {
    QString name;
    QString quantity;
    // "+ 50" for a positive cost, else the cost alone; empty when not shown.
    QString price;
    QColor priceColor;
    bool showPrice = false;
    bool operator==(const OrderModifierRow &) const = default;
};

struct OrderProductRow {
    QString name;
    // Empty for a quantity of 1.
    QString quantity;
    QString price;
    std::vector<OrderModifierRow> modifiers;
    bool operator==(const OrderProductRow &) const = default;
};

// One order line: its head row (name only when split), its modifier block,
// and for a split line the two halves.
struct OrderRow {
    OrderProductRow head;
    bool split = false;
    OrderProductRow primary;
    OrderProductRow secondary;
    bool first = false;
    bool last = false;
    bool operator==(const OrderRow &) const = default;
};

struct OrderLoyaltyView {
    bool shown = false;
    bool pointsShown = false;
    QString promotionsLabel;
    QString promotionsCount;
    QColor promotionsFill, promotionsText;
    QString pointsLabel;
    double pointsValue = 0;
    QString pointsPrefix;
    QString pointsSeparator = QStringLiteral(" ");
    // The points as the counter rests on them, and whether it may count to
    // them (money::countsExactly).
    QString pointsAmount;
    bool pointsCount = true;
    QColor pointsFill, pointsText;
    bool operator==(const OrderLoyaltyView &) const = default;
};

// The discount and the total are counters: they count through reals from
// the amount before to the new one where both are exact as reals, and rest
// on their exact text (`…Text`, made from the Decimal); where either is not
// (`…Counts` false: a total beyond 2^53 cents, past a double altogether),
// the counter shows the exact text at once.
struct OrderSummaryView {
    QString costLabel, discountLabel, pointsLabel, totalLabel;
    QString costText;
    QString pointsText;
    Decimal total;
    double discountValue = 0;
    QString discountPrefix;
    int discountPrecision = 0;
    QString discountSeparator = QStringLiteral(" ");
    QString discountText;
    bool discountCounts = true;
    double totalValue = 0;
    int totalPrecision = 0;
    // Grouped like every other amount, so "." is only ever the decimal point.
    QString totalSeparator = QString(QChar(0x00A0));
    QString totalSuffix = money::suffix();
    QString totalText;
    bool totalCounts = true;
    TextStyle textStyle;
    StyledText totalLabelStyle;
    StyledText totalStyle;
    QColor labelColor, costColor, discountColor, discountCurrencyColor, pointsColor, dividerColor;
    bool operator==(const OrderSummaryView &) const = default;
};

// Everything the order panel draws for one order, ready to paint.
struct OrderView {
    // How many of the newest lines get rows. A screen shows a dozen or two;
    // the list scrolls to the newest anyway, and the older ones are only
    // counted in the cue over it. An order of thousands of lines then costs
    // what a screenful does; its sum and total still come from every line.
    static constexpr std::size_t kShownLines = 100;

    OrderLook look;
    QString title;
    // The modifiers header; not upper-cased.
    QString modifiersTitle;
    // The newest kShownLines lines, oldest first.
    std::vector<OrderRow> rows;
    // The older lines no row was built for.
    int linesLeftOut = 0;
    OrderLoyaltyView loyalty;
    OrderSummaryView summary;
    // The common width of the price column: the widest price text of the
    // order in its font, at least 70 scaled units and at most two fifths of
    // the list; 0 for an order without a price.
    double priceWidth = 0;

    static OrderView build(const DesignSnapshot &design, const Order &order, RoundingRule rule);
    // The cue over the list: the lines left out and those whose head is
    // above `contentY` (orderLinesAbove); empty for none.
    QString moreAboveText(const std::vector<double> &heads, double contentY) const;
    bool operator==(const OrderView &) const = default;
};

// One text row of the order list, top and bottom in the list's content.
struct OrderTextRow {
    double top = 0;
    double bottom = 0;
};

// Where the order list comes to rest at its newest line. `heads` are the
// tops of the order lines, `rows` every text row inside them (product rows,
// modifier headers and rows), in the list's content coordinates. The end of
// the list shows the newest line. Its top edge moves down to the nearest
// line head, so that no modifiers show without their dish, or else, where
// the end cuts a text row in half under the title bar, to the next row,
// `margin` above its text; either only as far as leaves no more than a
// third of the view empty below the newest line. A newest line taller
// than the view rests with its dish at the top.
double orderScrollTarget(const std::vector<double> &heads, const std::vector<OrderTextRow> &rows, double contentHeight,
                         double viewport, double margin);
// How many order lines have their head above `contentY`: scrolled away.
int orderLinesAbove(const std::vector<double> &heads, double contentY);
// "↑ ещё 3" for three lines above; empty for none.
QString orderMoreAboveText(int count);

// The product's name without bracketed notes, each note replaced by one
// space, runs of white space collapsed and trimmed ("Суп [острый] дня" gives
// "Суп дня"); not upper-cased.
QString cleanProductName(const QString &name);
// "Orders fullCreated maxWidth[64.0]", or "[null]" for 0.
QString fullCreatedText(double maxWidth);

} // namespace gs
