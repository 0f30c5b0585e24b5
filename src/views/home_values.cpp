/*
 * Turns the views decided by the home model into the values QML reads. Each `of` starts from a
 * default value, copies the fields across and turns text styles into TextLook, keeping no state
 * between calls. The bridge compares the result with the one it holds, so a field left out here
 * would stay at its default and its changes would never be told. The few places that do more than
 * copy are the shared styles given another colour, the counters, the loyalty numbers, the
 * placeholder's tint and the anonymous card's runs.
 */
#include "home_values.h"

#include "home/greeting_view.h"
#include "home/identity_view.h"
#include "home/order_view.h"
#include "home/stale_cue_view.h"

namespace gs {

// Draws on two sources: the panel, background and status bar colours come from the home look, the
// rest from the order's look. The modifiers' title is a text of the order itself, so a new title
// also makes the looks differ.
HomeLooksValue HomeLooksValue::of(const OrderView &order, const HomeLook &home)
{
    const OrderLook &l = order.look;
    HomeLooksValue v;
    v.leftPanel = home.leftPanel;
    v.background = home.background;
    v.statusBar = home.statusBar;
    v.titleFill = l.titleFill;
    v.title = TextLook::of(l.title);
    v.serviceIcon = l.serviceIcon;
    v.divider = l.divider;
    v.productName = TextLook::of(l.productName);
    v.productNumber = TextLook::of(l.productNumber);
    v.modifiersHeader = TextLook::of(l.modifiersHeader);
    v.moreAbove = TextLook::of(l.moreAbove);
    v.modifiersRule = l.modifiersRule;
    v.modifiersRuleThickness = l.modifiersRuleThickness;
    v.modifierName = TextLook::of(l.modifierName);
    v.modifierNumber = TextLook::of(l.modifierNumber);
    // The price has no style of its own: it takes the modifier number's and replaces only the
    // colour, so a change to the number's style changes the price too.
    v.modifierPrice = TextLook::of(l.modifierNumber.style, l.modifierPrice);
    v.modifiersTitle = order.modifiersTitle;
    v.arrivalMark = l.arrivalMark;
    return v;
}

namespace {

// A loyalty box's big number is one line that shrinks to the room its label
// leaves: measured by its font's own height, so that no glyph rises into
// the label (the design's fixed line height is shorter than the digits of
// the larger presets).
TextLook fittedNumber(TextLook look)
{
    // `look` is a copy, so only the returned style loses its fixed line height; the labels keep
    // theirs.
    look.lineHeight = 0;
    return look;
}

} // namespace

// Both boxes share one label style and one big-number style; what sets them apart is each box's
// own text colour, given as the second argument.
LoyaltyValue LoyaltyValue::of(const OrderView &order)
{
    const OrderLoyaltyView &l = order.loyalty;
    const OrderLook &look = order.look;
    LoyaltyValue v;
    v.shown = l.shown;
    v.pointsShown = l.pointsShown;
    v.promotionsLabel = l.promotionsLabel;
    v.promotionsCount = l.promotionsCount;
    v.promotionsFill = l.promotionsFill;
    v.promotionsLabelStyle = TextLook::of(look.loyaltyLabel, l.promotionsText);
    v.promotionsCountStyle = fittedNumber(TextLook::of(look.loyaltyBig, l.promotionsText));
    v.pointsLabel = l.pointsLabel;
    v.pointsValue = l.pointsValue;
    v.pointsPrefix = l.pointsPrefix;
    v.pointsSeparator = l.pointsSeparator;
    // The order is value, text, countable. With 120, "120" and true the counter runs to 120 and
    // rests on "120"; with false it shows the text at once. The text is compared as well, so a new
    // text with the same number still counts as a change.
    v.points = CounterValue{l.pointsValue, l.pointsAmount, l.pointsCount};
    v.pointsFill = l.pointsFill;
    v.pointsLabelStyle = TextLook::of(look.loyaltyLabel, l.pointsText);
    v.pointsCountStyle = fittedNumber(TextLook::of(look.loyaltyBig, l.pointsText));
    return v;
}

// Labels, cost, discount, its currency and points all use one text style and differ only in
// colour; the total and its label bring whole styles of their own.
SummaryValue SummaryValue::of(const OrderView &order)
{
    const OrderSummaryView &s = order.summary;
    SummaryValue v;
    v.costLabel = s.costLabel;
    v.discountLabel = s.discountLabel;
    v.pointsLabel = s.pointsLabel;
    v.totalLabel = s.totalLabel;
    v.costText = s.costText;
    v.pointsText = s.pointsText;
    v.discountValue = s.discountValue;
    v.discountPrefix = s.discountPrefix;
    v.discountPrecision = s.discountPrecision;
    v.discountSeparator = s.discountSeparator;
    v.totalValue = s.totalValue;
    v.totalPrecision = s.totalPrecision;
    v.totalSeparator = s.totalSeparator;
    v.totalSuffix = s.totalSuffix;
    // The number and its exact text travel together here, while prefix, precision and separator
    // stay separate fields, as `HomeBridge::counterText` takes them for the frames in between.
    v.discount = CounterValue{s.discountValue, s.discountText, s.discountCounts};
    v.total = CounterValue{s.totalValue, s.totalText, s.totalCounts};
    v.labelStyle = TextLook::of(s.textStyle, s.labelColor);
    v.costStyle = TextLook::of(s.textStyle, s.costColor);
    v.discountStyle = TextLook::of(s.textStyle, s.discountColor);
    v.discountCurrencyStyle = TextLook::of(s.textStyle, s.discountCurrencyColor);
    v.pointsStyle = TextLook::of(s.textStyle, s.pointsColor);
    v.dividerColor = s.dividerColor;
    v.totalLabelStyle = TextLook::of(s.totalLabelStyle);
    v.totalStyle = TextLook::of(s.totalStyle);
    return v;
}

ClientCardValue ClientCardValue::of(const ClientCardView &c)
{
    const ProfileImageView &p = c.profile;
    ClientCardValue v;
    v.shown = c.shown;
    v.height = c.height;
    v.fill = c.fill;
    v.greeting = c.greeting;
    v.name = c.name;
    v.pointsShown = c.pointsShown;
    v.pointsLabel = c.pointsLabel;
    v.points = c.points;
    v.message = c.message;
    v.greetingStyle = TextLook::of(c.greetingStyle);
    v.nameStyle = TextLook::of(c.nameStyle);
    v.pointsLabelStyle = TextLook::of(c.pointsLabelStyle);
    v.pointsStyle = TextLook::of(c.pointsStyle);
    v.messageStyle = TextLook::of(c.messageStyle);
    v.photoUrl = p.url;
    v.placeholderSource = p.placeholderSource;
    v.placeholderSvg = p.placeholderSvg;
    // An invalid QColor holds opaque black components, so passing it on could paint the
    // placeholder black. Transparent is the agreed sign for keeping its own colours.
    v.placeholderTint = p.placeholderTint.isValid() ? p.placeholderTint : QColor(Qt::transparent);
    v.placeholderFill = p.placeholderFill;
    return v;
}

AnonymCardValue AnonymCardValue::of(const AnonymCardView &a)
{
    AnonymCardValue v;
    v.shown = a.shown;
    v.height = a.height;
    v.fill = a.fill;
    v.greeting = a.greeting;
    v.loyaltyText = a.loyaltyText;
    v.loyaltyStyledText = a.loyaltyStyledText;
    // The runs keep their order, and no runs give an empty list. Each is wrapped in a QVariant,
    // and comparing two cards then relies on the equality of TextRunValue; without that operator,
    // equal runs would not compare as equal and the card would be told on each refresh.
    for (const TextRun &run : a.runs)
        v.runs << QVariant::fromValue(TextRunValue{run.text, run.accent});
    v.accent = a.accent;
    v.qrData = a.qrData;
    v.qrSize = a.qrSize;
    v.greetingStyle = TextLook::of(a.greetingStyle);
    v.loyaltyStyle = TextLook::of(a.loyaltyStyle);
    return v;
}

// Nothing is chosen here: the title, message and points arrive already fitted to `paid` and
// `earned`, and the flags are passed on beside them.
PaymentValue PaymentValue::of(const PaymentView &p)
{
    PaymentValue v;
    v.paid = p.paid;
    v.earned = p.earned;
    v.title = p.title;
    v.message = p.message;
    v.pointsNumber = p.pointsNumber;
    v.pointsWord = p.pointsWord;
    v.gapAfterTitle = p.gapAfterTitle;
    v.gapAfterMessage = p.gapAfterMessage;
    v.scrim = p.scrim;
    v.box = p.box;
    v.success = p.success;
    v.titleStyle = TextLook::of(p.titleStyle);
    v.messageStyle = TextLook::of(p.messageStyle);
    v.pointsNumberStyle = TextLook::of(p.pointsNumberStyle);
    return v;
}

// The logo, text and picture are all copied, whichever is in use; nothing here makes one exclude
// the other.
GreetingValue GreetingValue::of(const GreetingPanelView &g)
{
    GreetingValue v;
    v.shown = g.shown;
    v.logoUrl = g.logoUrl;
    v.logoWidth = g.logoWidth;
    v.logoHeight = g.logoHeight;
    v.text = g.text;
    v.textMaxLines = g.textMaxLines;
    v.textStyle = TextLook::of(g.textStyle);
    v.gap = g.gap;
    v.picture = g.picture;
    return v;
}

// Needs only the cue, not the order or the looks, which lets `refreshStaleCue` run it without
// building any other value.
StaleCueValue StaleCueValue::of(const StaleCueView &cue)
{
    StaleCueValue v;
    v.shown = cue.shown;
    v.text = cue.text;
    v.style = TextLook::of(cue.style);
    v.backdrop = cue.backdrop;
    v.paddingX = cue.paddingX;
    v.paddingY = cue.paddingY;
    v.dot = cue.dot;
    v.dotGap = cue.dotGap;
    v.dotRound = cue.dotRound;
    return v;
}

} // namespace gs
