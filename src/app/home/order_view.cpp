#include "order_view.h"

#include "services/scaled_text_style.h"
#include "tools/money.h"
#include "utils/double_text.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/translate/app_translates.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <cmath>

namespace gs {

namespace {

QColor color(const char *key)
{
    return activeColor(key).value_or(QColor(Qt::transparent));
}

TextStyle style(const char *key)
{
    return scaledTextStyle(activeTextStyle(key).value_or(TextStyle{}));
}

StyledText styled(const char *styleKey, const char *colorKey)
{
    return StyledText{style(styleKey), color(colorKey)};
}

// Colour keys of the three presets, in the order basic, classic, modern.
struct ByPreset {
    const char *basic;
    const char *classic;
    const char *modern;
    const char *key() const
    {
        return configSwitch([this](const DesignConfigBasic &) { return basic; }, [this](const DesignConfigClassic &) { return classic; },
                            [this](const DesignConfigModern &) { return modern; });
    }
    QColor color() const { return gs::color(key()); }
    TextStyle style() const { return gs::style(key()); }
};

QString price(const Decimal &value)
{
    return money::groupedWhole(value);
}

// Nothing for exactly one piece (1, 1.0 and 1.000 alike).
QString productQuantity(const Decimal &quantity)
{
    return quantity == Decimal(1) ? QString() : price(quantity);
}

OrderModifierRow modifierRow(const ModifierItem &modifier, const OrderLook &look)
{
    OrderModifierRow row;
    row.name = toUpperCaseIfDefault(modifier.name);
    row.showPrice = modifier.quantity.sign() > 0;
    if (!row.showPrice)
        return row;
    row.quantity = price(modifier.quantity);
    const bool positive = modifier.cost.sign() > 0;
    row.price = positive ? QStringLiteral("+ ") + price(modifier.cost) : price(modifier.cost);
    row.priceColor = positive ? look.modifierPricePositive : look.modifierPrice;
    return row;
}

std::vector<OrderModifierRow> modifierRows(const std::vector<ModifierItem> &modifiers, const OrderLook &look)
{
    std::vector<OrderModifierRow> rows;
    rows.reserve(modifiers.size());
    for (const ModifierItem &modifier : modifiers)
        rows.push_back(modifierRow(modifier, look));
    return rows;
}

OrderProductRow productRow(const ProductItem &product, const OrderLook &look)
{
    return OrderProductRow{toUpperCaseIfDefault(cleanProductName(product.name)), productQuantity(product.quantity),
                           price(product.cost), modifierRows(product.modifiers, look)};
}

OrderRow orderRow(const OrderItem &item, const OrderLook &look)
{
    OrderRow row;
    row.split = item.secondary && !item.secondary->isEmpty();
    row.head = productRow(item.primary, look);
    row.head.modifiers = modifierRows(item.modifiers, look);
    if (row.split) {
        row.head.quantity.clear();
        row.head.price.clear();
        row.primary = productRow(item.primary, look);
        row.secondary = productRow(*item.secondary, look);
    } else {
        for (const ModifierItem &modifier : item.primary.modifiers)
            row.head.modifiers.push_back(modifierRow(modifier, look));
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

OrderLoyaltyView loyaltyView(const Order &order, const OrderLook &look)
{
    OrderLoyaltyView view;
    const Loyalty &loyalty = order.loyalty;
    view.shown = loyalty.loyaltyEnabled;
    view.pointsShown = loyalty.loyaltyEnabled && loyalty.bonusEarnEnabled;
    view.promotionsLabel = toUpperCaseIfDefault(AppTranslates::orderPromotions);
    view.promotionsCount = QString::number(loyalty.promotionsApplied);
    const bool promotionsActive = loyalty.promotionsApplied > 0;
    view.promotionsFill = promotionsActive ? look.promotionsFill : look.promotionsFillInactive;
    // A preset's pair may not read in every theme (classic light puts
    // white on light grey): the text moves just far enough to read.
    view.promotionsText = readableVariant(promotionsActive ? look.promotionsText : look.promotionsTextInactive, view.promotionsFill);
    view.pointsLabel =
        toUpperCaseIfDefault(order.client ? AppTranslates::orderFutureBonuses : AppTranslates::orderFutureBonusesAnonym);
    view.pointsValue = double(loyalty.orderPointsEarned);
    view.pointsPrefix = loyalty.orderPointsEarned >= 1 ? QStringLiteral("+ ") : QString();
    const bool pointsActive = loyalty.orderPointsEarned > 0;
    view.pointsFill = pointsActive ? look.pointsFill : look.pointsFillInactive;
    view.pointsText = readableVariant(pointsActive ? look.pointsText : look.pointsTextInactive, view.pointsFill);
    return view;
}

OrderSummaryView summaryView(const Order &order, RoundingRule rule)
{
    OrderSummaryView view;
    const bool dark = isDark();
    view.costLabel = toUpperCaseIfDefault(AppTranslates::orderSummaryName);
    view.discountLabel = toUpperCaseIfDefault(AppTranslates::orderSummaryDiscount);
    view.pointsLabel = toUpperCaseIfDefault(AppTranslates::orderSummaryPoints);
    view.totalLabel = toUpperCaseIfDefault(AppTranslates::orderSummaryTotal);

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

    // Classic leaves the labels and the zero values open: they stand on the
    // classic background basic_3, on which basic_1 (the cost's colour) and
    // its muted partner basic_2 read.
    view.textStyle = style("small_2");
    view.labelColor = ByPreset{"plain_2", "basic_1", "basic_1"}.color();
    view.costColor = ByPreset{"basic_3", "basic_1", "basic_1"}.color();
    const QColor active = ByPreset{"green", "secondary", dark ? "basic_1" : "secondary"}.color();
    const QColor inactive = ByPreset{"basic_2", "basic_2", dark ? "basic_1" : "dark_1"}.color();
    view.discountColor = discount.sign() > 0 ? active : inactive;
    view.discountCurrencyColor = discount.sign() > 0 ? view.labelColor : inactive;
    view.pointsColor = points > 0 ? active : inactive;
    view.dividerColor = ByPreset{"basic_2", "secondary", dark ? "basic_1" : "basic_3"}.color();
    view.totalLabelStyle = StyledText{style("medium"), view.labelColor};
    view.totalStyle = StyledText{style("basic"), ByPreset{"plain_2", "secondary", dark ? "basic_1" : "secondary"}.color()};
    return view;
}

} // namespace

OrderLook OrderLook::decide()
{
    OrderLook look;
    look.titleFill = color("general");
    look.title = styled("name", "basic_3");
    look.serviceIcon = color("basic_1");
    look.divider = ByPreset{"basic_2", "secondary", "basic_3"}.color();
    const QColor text = ByPreset{"basic_3", "basic_1", "basic_3"}.color();
    look.productName = StyledText{style("small_2"), text};
    look.productNumber = StyledText{ByPreset{"g_small_2", "small_2", "small_2"}.style(), text};
    look.modifiersHeader = StyledText{ByPreset{"g_small_2", "small", "small"}.style(), ByPreset{"dark_1", "dark_1", "basic_3"}.color()};
    look.modifiersRule = look.divider;
    look.modifiersRuleThickness = configSwitch([](const DesignConfigBasic &) { return 1.0; }, [](const DesignConfigClassic &) { return 1.5; },
                                               [](const DesignConfigModern &) { return 1.0; });
    look.modifierName = StyledText{style("small_2"), text};
    look.modifierNumber = look.productNumber;
    look.modifierPrice = color("dark_1");
    look.modifierPricePositive = ByPreset{"dark_1", "tertiary", "tertiary"}.color();
    look.loyaltyLabel = style("small_2");
    look.loyaltyBig = ByPreset{"basic", "title", "basic"}.style();
    look.promotionsFill = ByPreset{"general", "general", "plain_1"}.color();
    look.promotionsFillInactive = ByPreset{"basic_2", "superdark", "dark_1"}.color();
    look.promotionsText = ByPreset{"basic_3", "basic_3", "basic_1"}.color();
    look.promotionsTextInactive = ByPreset{"basic_1", "basic_1", "basic_3"}.color();
    look.pointsFill = ByPreset{"secondary", "general", "secondary"}.color();
    look.pointsFillInactive = ByPreset{"basic_2", "superdark", "dark_1"}.color();
    // Modern names no fallback for the brand's button text colour: plain_1
    // (black or white by theme); loyaltyView moves it just far enough from
    // the secondary fill to read, which no modern palette colour does in the
    // dark theme.
    look.pointsText = designService().designConfig().button_secondary_text_color.value_or(
        ByPreset{"basic_3", "dark_1", "plain_1"}.color());
    look.pointsTextInactive = color("plain_1");
    return look;
}

HomeLook HomeLook::decide()
{
    return HomeLook{color("basic_1"), ByPreset{"plain_1", "basic_3", "general"}.color(), ByPreset{"plain_1", "plain_1", "general"}.color()};
}

OrderView OrderView::build(const Order &order, RoundingRule rule)
{
    OrderView view;
    view.look = OrderLook::decide();
    view.title = toUpperCaseIfDefault(AppTranslates::orderTitle);
    view.modifiersTitle = toString(AppTranslates::orderModifiersTitle);
    if (order.number)
        view.title += QLatin1Char(' ') + *order.number;
    view.rows.reserve(order.orderItems.size());
    for (const OrderItem &item : order.orderItems)
        view.rows.push_back(orderRow(item, view.look));
    if (!view.rows.empty()) {
        view.rows.front().first = true;
        view.rows.back().last = true;
    }
    view.priceWidth = widestPrice(view.rows, view.look);
    view.loyalty = loyaltyView(order, view.look);
    view.summary = summaryView(order, rule);
    return view;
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
