#pragma once

#include "design_looks.h"

#include <QColor>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <utility>

namespace gs {

struct ClientCardView;
struct GreetingPanelView;
struct AnonymCardView;
struct HomeLook;
struct OrderView;
struct PaymentView;
struct StaleCueView;

// The home screen's values as QML reads them: typed, each one whole, each
// made from what the home model decided and compared with the one before,
// so that a part of the screen is told only when its own value changed.

// Puts `next` in `held` when they differ; true when it did, so that the
// value's own signal is sent only then.
template <typename Value>
bool replaced(Value &held, Value next)
{
    // Comparison is exact. Doubles that differ in the last bit count as a change, and a NaN
    // differs even from itself, so it would report a change on every call. A null and an empty
    // QString are equal to Qt, so swapping one for the other reports nothing. When equal, `held`
    // is not written.
    if (held == next)
        return false;
    held = std::move(next);
    return true;
}

// The home screen's colours and the order panel's colours and text styles.
struct HomeLooksValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor leftPanel MEMBER leftPanel)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor statusBar MEMBER statusBar)
    Q_PROPERTY(QColor titleFill MEMBER titleFill)
    Q_PROPERTY(gs::TextLook title MEMBER title)
    Q_PROPERTY(QColor serviceIcon MEMBER serviceIcon)
    Q_PROPERTY(QColor divider MEMBER divider)
    Q_PROPERTY(gs::TextLook productName MEMBER productName)
    Q_PROPERTY(gs::TextLook productNumber MEMBER productNumber)
    Q_PROPERTY(gs::TextLook modifiersHeader MEMBER modifiersHeader)
    Q_PROPERTY(gs::TextLook moreAbove MEMBER moreAbove)
    Q_PROPERTY(QColor modifiersRule MEMBER modifiersRule)
    Q_PROPERTY(double modifiersRuleThickness MEMBER modifiersRuleThickness)
    Q_PROPERTY(gs::TextLook modifierName MEMBER modifierName)
    Q_PROPERTY(gs::TextLook modifierNumber MEMBER modifierNumber)
    // The modifier price's colour comes with each row.
    Q_PROPERTY(gs::TextLook modifierPrice MEMBER modifierPrice)
    Q_PROPERTY(QString modifiersTitle MEMBER modifiersTitle)
    // Behind a line that just arrived, at its brightest.
    Q_PROPERTY(QColor arrivalMark MEMBER arrivalMark)

public:
    QColor leftPanel, background, statusBar, titleFill, serviceIcon, divider, modifiersRule, arrivalMark;
    double modifiersRuleThickness = 1;
    TextLook title, productName, productNumber, modifiersHeader, moreAbove, modifierName, modifierNumber, modifierPrice;
    QString modifiersTitle;

    // Takes two sources: `home` gives the left panel, background and status bar colours, `order`
    // gives everything else, including the modifiers title, which is a text and not a look. A
    // change in either one calls for building the value again.
    static HomeLooksValue of(const OrderView &order, const HomeLook &home);
    // The defaulted operator compares member by member, so a new field takes part without an edit
    // here. Its type must have an == of its own, otherwise this operator is deleted and `replaced`
    // no longer compiles for the struct.
    bool operator==(const HomeLooksValue &) const = default;
};

// An amount a counter counts to: the real it counts through, the exact
// text it rests on, and whether the real is the amount itself; where it is
// not, the counter shows the text at once instead of counting.
struct CounterValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool countable MEMBER countable)

public:
    double value = 0;
    QString text;
    bool countable = true;
    bool operator==(const CounterValue &) const = default;
};

// The order's loyalty boxes: promotions applied and points.
struct LoyaltyValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(bool pointsShown MEMBER pointsShown)
    Q_PROPERTY(QString promotionsLabel MEMBER promotionsLabel)
    Q_PROPERTY(QString promotionsCount MEMBER promotionsCount)
    Q_PROPERTY(QColor promotionsFill MEMBER promotionsFill)
    Q_PROPERTY(gs::TextLook promotionsLabelStyle MEMBER promotionsLabelStyle)
    Q_PROPERTY(gs::TextLook promotionsCountStyle MEMBER promotionsCountStyle)
    Q_PROPERTY(QString pointsLabel MEMBER pointsLabel)
    Q_PROPERTY(double pointsValue MEMBER pointsValue)
    Q_PROPERTY(QString pointsPrefix MEMBER pointsPrefix)
    Q_PROPERTY(QString pointsSeparator MEMBER pointsSeparator)
    Q_PROPERTY(gs::CounterValue points MEMBER points)
    Q_PROPERTY(QColor pointsFill MEMBER pointsFill)
    Q_PROPERTY(gs::TextLook pointsLabelStyle MEMBER pointsLabelStyle)
    Q_PROPERTY(gs::TextLook pointsCountStyle MEMBER pointsCountStyle)

public:
    bool shown = false;
    bool pointsShown = false;
    QString promotionsLabel, promotionsCount, pointsLabel, pointsPrefix, pointsSeparator;
    QColor promotionsFill, pointsFill;
    double pointsValue = 0;
    CounterValue points;
    TextLook promotionsLabelStyle, promotionsCountStyle, pointsLabelStyle, pointsCountStyle;

    static LoyaltyValue of(const OrderView &order);
    bool operator==(const LoyaltyValue &) const = default;
};

// The order's summary: cost, discount, points and the total.
struct SummaryValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString costLabel MEMBER costLabel)
    Q_PROPERTY(QString discountLabel MEMBER discountLabel)
    Q_PROPERTY(QString pointsLabel MEMBER pointsLabel)
    Q_PROPERTY(QString totalLabel MEMBER totalLabel)
    Q_PROPERTY(QString costText MEMBER costText)
    Q_PROPERTY(QString pointsText MEMBER pointsText)
    Q_PROPERTY(double discountValue MEMBER discountValue)
    Q_PROPERTY(QString discountPrefix MEMBER discountPrefix)
    Q_PROPERTY(int discountPrecision MEMBER discountPrecision)
    Q_PROPERTY(QString discountSeparator MEMBER discountSeparator)
    Q_PROPERTY(gs::CounterValue discount MEMBER discount)
    Q_PROPERTY(double totalValue MEMBER totalValue)
    Q_PROPERTY(int totalPrecision MEMBER totalPrecision)
    Q_PROPERTY(QString totalSeparator MEMBER totalSeparator)
    Q_PROPERTY(QString totalSuffix MEMBER totalSuffix)
    Q_PROPERTY(gs::CounterValue total MEMBER total)
    Q_PROPERTY(gs::TextLook labelStyle MEMBER labelStyle)
    Q_PROPERTY(gs::TextLook costStyle MEMBER costStyle)
    Q_PROPERTY(gs::TextLook discountStyle MEMBER discountStyle)
    Q_PROPERTY(gs::TextLook discountCurrencyStyle MEMBER discountCurrencyStyle)
    Q_PROPERTY(gs::TextLook pointsStyle MEMBER pointsStyle)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor)
    Q_PROPERTY(gs::TextLook totalLabelStyle MEMBER totalLabelStyle)
    Q_PROPERTY(gs::TextLook totalStyle MEMBER totalStyle)

public:
    QString costLabel, discountLabel, pointsLabel, totalLabel, costText, pointsText;
    double discountValue = 0;
    QString discountPrefix;
    int discountPrecision = 0;
    QString discountSeparator;
    double totalValue = 0;
    int totalPrecision = 0;
    QString totalSeparator, totalSuffix;
    CounterValue discount, total;
    // Five styles come from one text style in different colours; the two for the total are
    // independent of it.
    TextLook labelStyle, costStyle, discountStyle, discountCurrencyStyle, pointsStyle, totalLabelStyle, totalStyle;
    QColor dividerColor;

    static SummaryValue of(const OrderView &order);
    bool operator==(const SummaryValue &) const = default;
};

// The client card with its photo and placeholder.
struct ClientCardValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QString greeting MEMBER greeting)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool pointsShown MEMBER pointsShown)
    Q_PROPERTY(QString pointsLabel MEMBER pointsLabel)
    Q_PROPERTY(QString points MEMBER points)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(gs::TextLook greetingStyle MEMBER greetingStyle)
    Q_PROPERTY(gs::TextLook nameStyle MEMBER nameStyle)
    Q_PROPERTY(gs::TextLook pointsLabelStyle MEMBER pointsLabelStyle)
    Q_PROPERTY(gs::TextLook pointsStyle MEMBER pointsStyle)
    Q_PROPERTY(gs::TextLook messageStyle MEMBER messageStyle)
    Q_PROPERTY(QString photoUrl MEMBER photoUrl)
    Q_PROPERTY(QString placeholderSource MEMBER placeholderSource)
    Q_PROPERTY(bool placeholderSvg MEMBER placeholderSvg)
    // Transparent: the placeholder keeps its own colours.
    Q_PROPERTY(QColor placeholderTint MEMBER placeholderTint)
    Q_PROPERTY(QColor placeholderFill MEMBER placeholderFill)

public:
    bool shown = false;
    double height = 0;
    QColor fill;
    QString greeting, name;
    bool pointsShown = false;
    QString pointsLabel, points, message;
    TextLook greetingStyle, nameStyle, pointsLabelStyle, pointsStyle, messageStyle;
    QString photoUrl, placeholderSource;
    // Applies until `of` copies the real flag. It goes together with placeholderSource, so the two
    // should be set as a pair.
    bool placeholderSvg = true;
    // A default-constructed QColor is invalid, which is not equal to transparent. `of` never
    // leaves the tint invalid, so a default card and one made from an empty view still differ in
    // this field.
    QColor placeholderTint, placeholderFill;

    static ClientCardValue of(const ClientCardView &card);
    bool operator==(const ClientCardValue &) const = default;
};

// The client card's top row: the points beside the name, as wide as
// `pointsWidth`, or under it across the row.
struct ClientRowValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool pointsBelow MEMBER pointsBelow)
    Q_PROPERTY(double pointsWidth MEMBER pointsWidth)

public:
    // This value has no `of`: it is filled by setting the two fields. By the row's rule the width
    // matters while pointsBelow is false; it is still compared when true, so a leftover width that
    // changes counts as a new value.
    bool pointsBelow = false;
    double pointsWidth = 0;
    bool operator==(const ClientRowValue &) const = default;
};

// One piece of the anonymous card's loyalty text.
struct TextRunValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool accent MEMBER accent)

public:
    // The runs are built with braces as {text, accent}, so these two members must keep their order
    // and the struct must stay free of constructors.
    QString text;
    bool accent = false;
    // Lets two lists of runs be compared by content once the runs sit inside QVariants, which the
    // card's own comparison relies on.
    bool operator==(const TextRunValue &) const = default;
};

// The anonymous card: texts, the loyalty text's runs, the QR data.
struct AnonymCardValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QString greeting MEMBER greeting)
    Q_PROPERTY(QString loyaltyText MEMBER loyaltyText)
    Q_PROPERTY(QString loyaltyStyledText MEMBER loyaltyStyledText)
    // gs::TextRunValue each.
    Q_PROPERTY(QVariantList runs MEMBER runs)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QString qrData MEMBER qrData)
    Q_PROPERTY(double qrSize MEMBER qrSize)
    Q_PROPERTY(gs::TextLook greetingStyle MEMBER greetingStyle)
    Q_PROPERTY(gs::TextLook loyaltyStyle MEMBER loyaltyStyle)

public:
    bool shown = false;
    double height = 0;
    QColor fill, accent;
    // The plain text, the styled text and the runs are copied side by side and not derived from
    // one another here, so new wording has to reach each of them in the AnonymCardView.
    QString greeting, loyaltyText, loyaltyStyledText, qrData;
    QVariantList runs;
    double qrSize = 0;
    TextLook greetingStyle, loyaltyStyle;

    static AnonymCardValue of(const AnonymCardView &card);
    bool operator==(const AnonymCardValue &) const = default;
};

// The payment layer: prompt or thank-you, points line, gaps and colours.
struct PaymentValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool paid MEMBER paid)
    Q_PROPERTY(bool earned MEMBER earned)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString pointsNumber MEMBER pointsNumber)
    Q_PROPERTY(QString pointsWord MEMBER pointsWord)
    Q_PROPERTY(double gapAfterTitle MEMBER gapAfterTitle)
    Q_PROPERTY(double gapAfterMessage MEMBER gapAfterMessage)
    Q_PROPERTY(QColor scrim MEMBER scrim)
    Q_PROPERTY(QColor box MEMBER box)
    Q_PROPERTY(QColor success MEMBER success)
    Q_PROPERTY(gs::TextLook titleStyle MEMBER titleStyle)
    Q_PROPERTY(gs::TextLook messageStyle MEMBER messageStyle)
    Q_PROPERTY(gs::TextLook pointsNumberStyle MEMBER pointsNumberStyle)

public:
    bool paid = false;
    bool earned = false;
    QString title, message, pointsNumber, pointsWord;
    // The gaps belong to the value, so a change of spacing alone, with the same texts, still makes
    // the payment layer's value differ.
    double gapAfterTitle = 0;
    double gapAfterMessage = 0;
    QColor scrim, box, success;
    TextLook titleStyle, messageStyle, pointsNumberStyle;

    static PaymentValue of(const PaymentView &payment);
    bool operator==(const PaymentValue &) const = default;
};

// The cue on the order panel while the screen may be out of date: its
// text, the activity mark's dots and, on a column no text colour reads on
// well enough, a backdrop of its own (else transparent).
struct StaleCueValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(gs::TextLook style MEMBER style)
    Q_PROPERTY(QColor backdrop MEMBER backdrop)
    Q_PROPERTY(double paddingX MEMBER paddingX)
    Q_PROPERTY(double paddingY MEMBER paddingY)
    Q_PROPERTY(double dot MEMBER dot)
    Q_PROPERTY(double dotGap MEMBER dotGap)
    Q_PROPERTY(bool dotRound MEMBER dotRound)

public:
    bool shown = false;
    QString text;
    TextLook style;
    QColor backdrop;
    double paddingX = 0, paddingY = 0, dot = 0, dotGap = 0;
    bool dotRound = true;

    static StaleCueValue of(const StaleCueView &cue);
    bool operator==(const StaleCueValue &) const = default;
};

// The restaurant on the left panel: logo and text, or a greeting picture.
struct GreetingValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString logoUrl MEMBER logoUrl)
    Q_PROPERTY(double logoWidth MEMBER logoWidth)
    Q_PROPERTY(double logoHeight MEMBER logoHeight)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int textMaxLines MEMBER textMaxLines)
    Q_PROPERTY(gs::TextLook textStyle MEMBER textStyle)
    Q_PROPERTY(double gap MEMBER gap)
    Q_PROPERTY(QString picture MEMBER picture)

public:
    bool shown = false;
    QString logoUrl, text, picture;
    double logoWidth = 0, logoHeight = 0, gap = 0;
    int textMaxLines = 0;
    TextLook textStyle;

    static GreetingValue of(const GreetingPanelView &greeting);
    bool operator==(const GreetingValue &) const = default;
};

} // namespace gs
