#include "order_view.h"

#include "home/home_choice.h"
#include "tools/bounded_text.h"
#include "tools/money.h"
#include "utils/double_text.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/translate/app_translates.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace gs {

namespace {

// Colour and style keys of the three presets, in the order basic, classic, modern.
struct ByPreset {
    const char *basic;
    const char *classic;
    const char *modern;
    QColor color(const DesignSnapshot &design) const { return design.color(design.byPreset(basic, classic, modern)); }
    TextStyle style(const DesignSnapshot &design) const { return design.scaledStyle(design.byPreset(basic, classic, modern)); }
};

// The order column's fill, which the summary stands on.
constexpr ByPreset kOrderColumnFill{"plain_1", "basic_3", "general"};

// Amounts and labels the guest must read; a zero may stay dimmer, yet readable.
constexpr double kDimTextContrast = 3.0;

QString price(const Decimal &value)
{
    return money::groupedWhole(value);
}

// Nothing for exactly one piece (1, 1.0 and 1.000 alike).
QString productQuantity(const Decimal &quantity)
{
    return quantity == Decimal(1) ? QString() : price(quantity);
}

// A dish's name as the list shows it: its notes taken out, bounded before
// and after, upper-cased by the design.
QString dishName(const DesignSnapshot &design, const QString &name)
{
    return design.upper(boundedText(cleanProductName(boundedText(name, textBound::kRawName)), textBound::kName));
}

OrderModifierRow modifierRow(const DesignSnapshot &design, const ModifierItem &modifier, const OrderLook &look)
{
    OrderModifierRow row;
    row.name = design.upper(boundedText(modifier.name, textBound::kName));
    row.showPrice = modifier.quantity.sign() > 0;
    if (!row.showPrice)
        return row;
    row.quantity = price(modifier.quantity);
    const bool positive = modifier.cost.sign() > 0;
    row.price = positive ? QStringLiteral("+ ") + price(modifier.cost) : price(modifier.cost);
    row.priceColor = positive ? look.modifierPricePositive : look.modifierPrice;
    return row;
}

std::vector<OrderModifierRow> modifierRows(const DesignSnapshot &design, const std::vector<ModifierItem> &modifiers, const OrderLook &look)
{
    std::vector<OrderModifierRow> rows;
    rows.reserve(modifiers.size());
    for (const ModifierItem &modifier : modifiers)
        rows.push_back(modifierRow(design, modifier, look));
    return rows;
}

OrderProductRow productRow(const DesignSnapshot &design, const ProductItem &product, const OrderLook &look)
{
    return OrderProductRow{dishName(design, product.name), productQuantity(product.quantity),
                           price(product.cost), modifierRows(design, product.modifiers, look)};
}

OrderRow orderRow(const DesignSnapshot &design, const OrderItem &item, const OrderLook &look)
{
    OrderRow row;
    row.split = item.secondary && !item.secondary->isEmpty();
    row.head = productRow(design, item.primary, look);
    row.head.modifiers = modifierRows(design, item.modifiers, look);
    if (row.split) {
        row.head.quantity.clear();
        row.head.price.clear();
        row.primary = productRow(design, item.primary, look);
        row.secondary = productRow(design, *item.secondary, look);
    } else {
        for (const ModifierItem &modifier : item.primary.modifiers)
            row.head.modifiers.push_back(modifierRow(design, modifier, look));
    }
    return row;
}

// The widest price box of the rows as drawn: the amount and " ₽" side by side.
double widestPrice(const std::vector<OrderRow> &rows, const OrderLook &look)
{
    const QFontMetricsF product(fontOf(look.productNumber.style));
    const QFontMetricsF modifier(fontOf(look.modifierNumber.style));
    const double productCurrency = product.horizontalAdvance(money::suffix());
    const double modifierCurrency = modifier.horizontalAdvance(money::suffix());
    double widest = 0;
    const auto measure = [&](const OrderProductRow &p) {
        if (!p.price.isEmpty())
            widest = std::max(widest, product.horizontalAdvance(p.price) + productCurrency);
        for (const OrderModifierRow &m : p.modifiers)
            if (m.showPrice)
                widest = std::max(widest, modifier.horizontalAdvance(m.price) + modifierCurrency);
    };
    for (const OrderRow &row : rows) {
        measure(row.head);
        if (row.split) {
            measure(row.primary);
            measure(row.secondary);
        }
    }
    // Whole pixels, so that no price is elided by rounding.
    return std::ceil(widest);
}

OrderLoyaltyView loyaltyView(const DesignSnapshot &design, const Order &order, const OrderLook &look)
{
    OrderLoyaltyView view;
    const Loyalty &loyalty = order.loyalty;
    view.shown = loyalty.loyaltyEnabled;
    view.pointsShown = loyalty.loyaltyEnabled && loyalty.bonusEarnEnabled;
    view.promotionsLabel = design.upper(AppTranslates::orderPromotions);
    view.promotionsCount = QString::number(loyalty.promotionsApplied);
    const bool promotionsActive = loyalty.promotionsApplied > 0;
    view.promotionsFill = promotionsActive ? look.promotionsFill : look.promotionsFillInactive;
    // A preset's pair may not read in every theme (classic light puts
    // white on light grey): the text moves just far enough to read.
    view.promotionsText = readableVariant(promotionsActive ? look.promotionsText : look.promotionsTextInactive, view.promotionsFill);
    view.pointsLabel =
        design.upper(order.client ? AppTranslates::orderFutureBonuses : AppTranslates::orderFutureBonusesAnonym);
    view.pointsValue = double(loyalty.orderPointsEarned);
    view.pointsPrefix = loyalty.orderPointsEarned >= 1 ? QStringLiteral("+ ") : QString();
    const Decimal earned(loyalty.orderPointsEarned);
    view.pointsAmount = money::counterText(earned, 0, view.pointsSeparator, view.pointsPrefix, QString());
    view.pointsCount = money::countsExactly(earned, 0);
    const bool pointsActive = loyalty.orderPointsEarned > 0;
    view.pointsFill = pointsActive ? look.pointsFill : look.pointsFillInactive;
    view.pointsText = readableVariant(pointsActive ? look.pointsText : look.pointsTextInactive, view.pointsFill);
    return view;
}

OrderSummaryView summaryView(const DesignSnapshot &design, const Order &order, RoundingRule rule)
{
    OrderSummaryView view;
    const bool dark = design.dark;
    view.costLabel = design.upper(AppTranslates::orderSummaryName);
    view.discountLabel = design.upper(AppTranslates::orderSummaryDiscount);
    view.pointsLabel = design.upper(AppTranslates::orderSummaryPoints);
    view.totalLabel = design.upper(AppTranslates::orderSummaryTotal);

    const Decimal cost = order.getTotalPrice();
    const Decimal discount = order.discountAmount;
    const double points = order.loyalty.orderPointsSpent;
    view.total = money::roundByRule(cost - discount - money::pointsAmount(points), rule);

    view.costText = price(cost);
    view.pointsText = money::groupedWhole(points);
    view.discountValue = discount.toDouble();
    view.discountPrefix = discount.sign() > 0 ? QStringLiteral("\u2014") : QString();
    view.discountPrecision = money::places(discount);
    view.totalValue = view.total.toDouble();
    view.totalPrecision = money::places(view.total);
    view.discountText = money::counterText(discount, view.discountPrecision, view.discountSeparator, view.discountPrefix, QString());
    view.discountCounts = money::countsExactly(discount, view.discountPrecision);
    view.totalText = money::counterText(view.total, view.totalPrecision, view.totalSeparator, QString(), view.totalSuffix);
    view.totalCounts = money::countsExactly(view.total, view.totalPrecision);

    // Classic leaves the labels and the zero values open: they stand on the
    // classic background basic_3, on which basic_1 (the cost's colour) and
    // its muted partner basic_2 read. A preset's colour that does not read on the column's fill in some
    // palette (classic dark's brown total on near-black, modern light's
    // yellow on orange) moves just far enough to read, keeping its hue.
    const QColor behind = kOrderColumnFill.color(design);
    const auto readable = [&](const ByPreset &keys) { return readableVariant(keys.color(design), behind); };
    view.textStyle = design.scaledStyle("small_2");
    view.labelColor = readable(ByPreset{"plain_2", "basic_1", "basic_1"});
    view.costColor = readable(ByPreset{"basic_3", "basic_1", "basic_1"});
    const QColor active = readable(ByPreset{"green", "secondary", dark ? "basic_1" : "secondary"});
    const QColor inactive =
        readableVariant(ByPreset{"basic_2", "basic_2", dark ? "basic_1" : "dark_1"}.color(design), behind, kDimTextContrast);
    view.discountColor = discount.sign() > 0 ? active : inactive;
    view.discountCurrencyColor = discount.sign() > 0 ? view.labelColor : inactive;
    view.pointsColor = points > 0 ? active : inactive;
    view.dividerColor = ByPreset{"basic_2", "secondary", dark ? "basic_1" : "basic_3"}.color(design);
    view.totalLabelStyle = StyledText{design.scaledStyle("medium"), view.labelColor};
    view.totalStyle = StyledText{design.scaledStyle("basic"), readable(ByPreset{"plain_2", "secondary", dark ? "basic_1" : "secondary"})};
    return view;
}

} // namespace

QColor arrivalMarkOf(const QColor &column, const QList<QColor> &accents, const QList<QColor> &texts)
{
    // The brand's first accent that stands apart from the column (modern's
    // column is its accent).
    constexpr double kApart = 1.5;
    const auto accent = std::find_if(accents.begin(), accents.end(), [&](const QColor &c) { return contrastRatio(c, column) >= kApart; });
    if (accent == accents.end())
        return column;
    // Strong enough to catch the eye from the till's distance, never so
    // strong that the line turns into a button.
    for (int percent = 20; percent >= 8; percent -= 2) {
        QColor tint = *accent;
        tint.setAlphaF(percent / 100.0);
        const QColor mark = blended(column, tint);
        const bool reads = std::all_of(texts.begin(), texts.end(), [&](const QColor &text) {
            return contrastRatio(text, mark) >= std::min(kMinTextContrast, contrastRatio(text, column));
        });
        if (reads)
            return mark;
    }
    return column;
}

OrderLook OrderLook::decide(const DesignSnapshot &design)
{
    OrderLook look;
    look.titleFill = design.color("general");
    look.title = StyledText{design.scaledStyle("name"), design.color("basic_3")};
    look.serviceIcon = design.color("basic_1");
    look.divider = ByPreset{"basic_2", "secondary", "basic_3"}.color(design);
    // A line's name, quantity and price are read like the summary's amounts:
    // a brand's column colour (modern's general) may leave the theme's text
    // colour short of 4.5:1 on it.
    const QColor text = readableVariant(ByPreset{"basic_3", "basic_1", "basic_3"}.color(design), kOrderColumnFill.color(design));
    look.productName = StyledText{design.scaledStyle("small_2"), text};
    look.productNumber = StyledText{ByPreset{"g_small_2", "small_2", "small_2"}.style(design), text};
    look.modifiersHeader = StyledText{ByPreset{"g_small_2", "small", "small"}.style(design), ByPreset{"dark_1", "dark_1", "basic_3"}.color(design)};
    // Quiet like the modifiers' header, small enough for the gap under the
    // title bar, and still readable.
    look.moreAbove = StyledText{design.scaledStyle("small"), readableVariant(look.modifiersHeader.color, kOrderColumnFill.color(design))};
    look.modifiersRule = look.divider;
    look.modifiersRuleThickness = design.byPreset(1.0, 1.5, 1.0);
    look.modifierName = StyledText{design.scaledStyle("small_2"), text};
    look.modifierNumber = look.productNumber;
    look.modifierPrice = design.color("dark_1");
    look.modifierPricePositive = ByPreset{"dark_1", "tertiary", "tertiary"}.color(design);
    // A modifier's price is an amount the guest pays: it reads on the column
    // like the summary's (classic's tertiary is yellow on near-white).
    const QColor behind = kOrderColumnFill.color(design);
    look.modifierPrice = readableVariant(look.modifierPrice, behind);
    look.modifierPricePositive = readableVariant(look.modifierPricePositive, behind);
    look.loyaltyLabel = design.scaledStyle("small_2");
    look.loyaltyBig = ByPreset{"basic", "title", "basic"}.style(design);
    look.promotionsFill = ByPreset{"general", "general", "plain_1"}.color(design);
    look.promotionsFillInactive = ByPreset{"basic_2", "superdark", "dark_1"}.color(design);
    look.promotionsText = ByPreset{"basic_3", "basic_3", "basic_1"}.color(design);
    look.promotionsTextInactive = ByPreset{"basic_1", "basic_1", "basic_3"}.color(design);
    look.pointsFill = ByPreset{"secondary", "general", "secondary"}.color(design);
    look.pointsFillInactive = ByPreset{"basic_2", "superdark", "dark_1"}.color(design);
    // Modern names no fallback for the brand's button text colour: plain_1
    // (black or white by theme); loyaltyView moves it just far enough from
    // the secondary fill to read, which no modern palette colour does in the
    // dark theme.
    look.pointsText = design.config.button_secondary_text_color.value_or(
        ByPreset{"basic_3", "dark_1", "plain_1"}.color(design));
    look.pointsTextInactive = design.color("plain_1");
    // The line's names and figures decide how strong the mark may be; the
    // prices and the quiet header then read on it too, as on the column.
    look.arrivalMark = arrivalMarkOf(behind, {design.color("general"), design.color("secondary"), design.color("tertiary")},
                                     {look.productName.color, look.productNumber.color, look.modifierName.color,
                                      look.modifierNumber.color});
    look.modifierPrice = readableVariant(look.modifierPrice, look.arrivalMark);
    look.modifierPricePositive = readableVariant(look.modifierPricePositive, look.arrivalMark);
    look.modifiersHeader.color = readableVariant(look.modifiersHeader.color, look.arrivalMark,
                                                 std::min(kMinTextContrast, contrastRatio(look.modifiersHeader.color, behind)));
    return look;
}

HomeLook HomeLook::decide(const DesignSnapshot &design)
{
    return HomeLook{design.color("basic_1"), kOrderColumnFill.color(design), ByPreset{"plain_1", "plain_1", "general"}.color(design)};
}

OrderView OrderView::build(const DesignSnapshot &design, const Order &order, RoundingRule rule)
{
    OrderView view;
    view.look = OrderLook::decide(design);
    view.title = design.upper(AppTranslates::orderTitle);
    view.modifiersTitle = toString(AppTranslates::orderModifiersTitle);
    if (order.number)
        view.title += QLatin1Char(' ') + boundedText(*order.number, textBound::kName);
    const std::size_t lines = order.orderItems.size();
    const std::size_t first = lines > kShownLines ? lines - kShownLines : 0;
    view.linesLeftOut = int(first);
    view.rows.reserve(lines - first);
    for (std::size_t i = first; i < lines; ++i)
        view.rows.push_back(orderRow(design, order.orderItems[i], view.look));
    if (!view.rows.empty()) {
        view.rows.front().first = true;
        view.rows.back().last = true;
    }
    // The price boxes are at least 70 wide, the widest text of the order
    // making all of them wider: the column never narrows below its design.
    // A price of hundreds of digits would leave the names no room: the
    // column takes at most two fifths of the list, and such a price shrinks
    // to fit it.
    const double widest = widestPrice(view.rows, view.look);
    const double least = std::ceil(design.measure.w(70));
    const PanelFlex flex = PanelFlex::of(design.measure.wide);
    const double list = design.measure.viewWidth() * flex.right / (flex.left + flex.right) - design.measure.w(40);
    const double most = std::max(least, std::floor(list * 2 / 5));
    view.priceWidth = widest > 0 ? std::min(std::max(widest, least), most) : 0;
    view.loyalty = loyaltyView(design, order, view.look);
    view.summary = summaryView(design, order, rule);
    return view;
}

double orderScrollTarget(const std::vector<double> &heads, const std::vector<OrderTextRow> &rows, double contentHeight,
                         double viewport, double margin)
{
    const double end = std::max(0.0, contentHeight - viewport);
    if (viewport <= 0)
        return end;
    constexpr double kSame = 0.5;
    if (!heads.empty() && heads.back() < end - kSame)
        return heads.back();
    const double room = viewport / 3;
    const auto within = [&](double rest) { return rest >= end - kSame && rest - end <= room; };
    std::optional<double> best;
    for (double head : heads) {
        if (within(head) && (!best || head < *best))
            best = head;
    }
    if (best)
        return std::max(end, *best);
    const bool cut = std::any_of(rows.begin(), rows.end(),
                                 [&](const OrderTextRow &row) { return row.top < end - kSame && row.bottom > end + kSame; });
    if (!cut)
        return end;
    for (const OrderTextRow &row : rows) {
        const double rest = std::max(0.0, row.top - margin);
        if (within(rest) && (!best || rest < *best))
            best = rest;
    }
    return best ? std::max(end, *best) : end;
}

QString OrderView::moreAboveText(const std::vector<double> &heads, double contentY) const
{
    return orderMoreAboveText(linesLeftOut + orderLinesAbove(heads, contentY));
}

int orderLinesAbove(const std::vector<double> &heads, double contentY)
{
    return int(std::count_if(heads.begin(), heads.end(), [&](double head) { return head < contentY - 0.5; }));
}

QString orderMoreAboveText(int count)
{
    if (count <= 0)
        return {};
    return fillPlaceholders(toString(AppTranslates::orderMoreAbove), {QString::number(count)});
}

QString cleanProductName(const QString &name)
{
    static const QRegularExpression note(QStringLiteral(R"(\s*\[[^\]]*\]\s*)"));
    return QString(name).replace(note, QStringLiteral(" ")).simplified();
}

QString fullCreatedText(double maxWidth)
{
    return QStringLiteral("Orders fullCreated maxWidth[%1]").arg(maxWidth == 0 ? QStringLiteral("null") : doubleText(maxWidth));
}

} // namespace gs
