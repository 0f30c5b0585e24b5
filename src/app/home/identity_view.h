#pragma once

#include "home/order_view.h"
#include "models/app_context.h"

#include <QColor>
#include <QString>
#include <vector>

namespace gs {

// The round client photo and its placeholder, decided in C++.
struct ProfileImageView {
    // The client's imageUrl; empty without a context, order, client or address.
    QString url;
    // The placeholder: a packaged asset ("qrc:/assets/images/…") or, while
    // the build configuration comes from the debug back end, a network address.
    QString placeholderSource;
    bool placeholderSvg = true;
    // Every painted pixel of the placeholder in this colour; invalid: as drawn.
    QColor placeholderTint;
    QColor placeholderFill;
    bool operator==(const ProfileImageView &) const = default;

    static ProfileImageView decide(const DesignSnapshot &design, const Order *order);
};

// The client card: shown when the order has a client.
struct ClientCardView {
    bool shown = false;
    double height = 0;
    QColor fill;
    // "Привет," (not upper-cased), the name upper-cased by the design.
    QString greeting;
    QString name;
    // The points column, only when the loyalty earns points.
    bool pointsShown = false;
    QString pointsLabel;
    QString points;
    // The recommendations title or the client's greeting message, upper-cased
    // by the design; the divider and the message only when not empty.
    QString message;
    StyledText greetingStyle, nameStyle, pointsLabelStyle, pointsStyle, messageStyle;
    ProfileImageView profile;
    bool operator==(const ClientCardView &) const = default;
};

// How the client card's top row shares its width between the name and the
// points: the name is what the guest checks first, so the points give way
// (their balance may shrink to half its size), and where even that leaves
// the name too little, the points go under it across the whole row.
struct ClientRowLayout {
    bool pointsBelow = false;
    double pointsWidth = 0;
    bool operator==(const ClientRowLayout &) const = default;
};
// rowWidth: the whole row; nameRoom: the photo and its gaps before the
// texts; nameWidth: the wider of the greeting and the name as designed;
// pointsWidth: the wider of the points' label and balance as designed;
// pointsMinimum: the column's designed minimum; between: the gaps and the
// divider between the columns.
ClientRowLayout clientRowLayout(double rowWidth, double nameRoom, double nameWidth, double pointsWidth, double pointsMinimum,
                                double between);

// One piece of the anonymous loyalty text: digits in the accent colour.
struct TextRun {
    QString text;
    bool accent = false;
    bool operator==(const TextRun &) const = default;
};

// The anonymous card: shown without a client when it has a text.
struct AnonymCardView {
    bool shown = false;
    double height = 0;
    QColor fill;
    QString greeting;
    QString loyaltyText;
    std::vector<TextRun> runs;
    // The runs as Qt's styled text (escaped, line breaks kept), for one Text.
    QString loyaltyStyledText;
    QString qrData;
    double qrSize = 0;
    StyledText greetingStyle, loyaltyStyle;
    QColor accent;
    bool operator==(const AnonymCardView &) const = default;
};

// The payment dialog: a prompt while paying, a thank-you once paid.
struct PaymentView {
    bool paid = false;
    bool earned = false;
    QString title;
    QString message;
    // "+150" and " баллов", only when earned.
    QString pointsNumber;
    QString pointsWord;
    double gapAfterTitle = 0;
    double gapAfterMessage = 0;
    QColor scrim, box, success;
    StyledText titleStyle, messageStyle, pointsNumberStyle;
    bool operator==(const PaymentView &) const = default;
};

// Everything the identity card and the payment layer draw for one context.
struct IdentityView {
    ClientCardView client;
    AnonymCardView anonym;
    PaymentView payment;
    bool operator==(const IdentityView &) const = default;

    static IdentityView build(const DesignSnapshot &design, const AppContext *context);
};

ClientCardView clientCardView(const DesignSnapshot &design, const Order &order);
AnonymCardView anonymCardView(const DesignSnapshot &design, const AppContext *context);
PaymentView paymentView(const DesignSnapshot &design, const Order &order);

// Runs of "\d+" in the accent colour, the pieces around them plain; empty
// pieces left out.
std::vector<TextRun> loyaltyRuns(const QString &text);
QString styledTextOf(const std::vector<TextRun> &runs, const QColor &plain, const QColor &accent);

// The text colours the design leaves open (client message,
// anonymous greeting, plain runs; classic and modern): basic_1, which reads
// on the card fill plain_1 in every theme.
QColor identityTextColor(const DesignSnapshot &design);

} // namespace gs
