/*
 * Turns an order, its loyalty block and the design into ready-to-draw values for the client card,
 * the anonymous card and the payment dialog. IdentityView::build fills all three whatever is on
 * screen, and their flags tell the caller which apply. In each of them the background is fixed
 * first, because text colours are then moved against it until they read. clientRowLayout stands
 * apart: it works on widths already measured and shares out the client card's top row.
 */
#include "identity_view.h"

#include "home/home_choice.h"
#include "tools/bounded_text.h"
#include "tools/global_link.h"
#include "tools/money.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/translate/app_translates.h"

#include <QRegularExpression>
#include <algorithm>

namespace gs {

namespace {

const QString kDefaultPlaceholder = QStringLiteral("assets/images/profile_male.svg");

// A text drawn on `background` in the preset's colour: some preset pairs do
// not read in every theme (modern light puts basic_3 #202020 on the black
// card), so the colour moves just far enough to read, as on the order panel.
StyledText readable(TextStyle s, const QColor &text, const QColor &background)
{
    return StyledText{std::move(s), readableVariant(text, background)};
}

TextStyle withVariation(TextStyle s, const QString &axis, double value)
{
    // Earlier entries for the axis go first, so the style ends up with exactly one value for it.
    std::erase_if(s.fontVariations, [&](const FontVariation &v) { return v.axis == axis; });
    s.fontVariations.push_back(FontVariation{axis, value});
    return s;
}

} // namespace

QColor identityTextColor(const DesignSnapshot &design)
{
    return design.color(design.byPreset("plain_2", "basic_1", "basic_1"));
}

ProfileImageView ProfileImageView::decide(const DesignSnapshot &design, const Order *order)
{
    ProfileImageView view;
    if (order && order->client)
        view.url = order->client->imageUrl.trimmed();
    const DesignConfig &config = design.config;
    // One configured placeholder of any kind is enough to drop the tint and the general fill. The
    // picture itself comes only from the neutral one; while that is unset, the packaged default is
    // drawn.
    const bool own = config.avatar_placeholder_female || config.avatar_placeholder_male || config.avatar_placeholder_neutral;
    if (!own) {
        view.placeholderSource = QStringLiteral("qrc:/") + kDefaultPlaceholder;
        view.placeholderSvg = true;
        view.placeholderTint = design.color("basic_1");
        view.placeholderFill = design.color("general");
        return view;
    }
    const std::optional<QString> &neutral = config.avatar_placeholder_neutral;
    // Only the last segment of the configured path is kept: "a/b/face.png" becomes
    // "assets/images/face.png".
    QString path = neutral ? QStringLiteral("assets/images/") + neutral->section(QLatin1Char('/'), -1) : kDefaultPlaceholder;
    QString source = QStringLiteral("qrc:/") + path;
    // With an image base the configured value is resolved as a link, and path changes along with
    // source because the SVG check below reads it.
    if (neutral && design.placeholderImageBase) {
        path = useGlobalLinkIfNeed(*neutral, *design.placeholderImageBase);
        source = path;
    }
    view.placeholderSource = source;
    // Lower-casing lets ".SVG" count as well. Only the very end is compared, so an address with a
    // query after the suffix is treated as a raster image.
    view.placeholderSvg = path.toLower().endsWith(QLatin1String(".svg"));
    view.placeholderTint = QColor();
    view.placeholderFill = design.color("basic_1");
    return view;
}

ClientCardView clientCardView(const DesignSnapshot &design, const Order &order)
{
    ClientCardView view;
    if (!order.client)
        return view;
    const Loyalty &loyalty = order.loyalty;
    view.shown = true;
    view.fill = design.color("plain_1");
    view.greeting = toString(AppTranslates::profileGreeting);
    view.name = design.upper(boundedText(order.client->name, textBound::kName));
    view.pointsShown = loyalty.bonusEarnEnabled;
    view.pointsLabel = toString(AppTranslates::pluralBonusZero);
    view.points = money::groupedWhole(double(loyalty.clientPointsTotal));
    // Promotions keep the recommendations title away: with both present, the client's own greeting
    // message is used.
    const bool recommend = !loyalty.recommendations.empty() && loyalty.promotions.empty();
    view.message = design.upper(recommend ? toString(AppTranslates::recommendationsTitle)
                                          : boundedText(loyalty.clientGreetingMessage, textBound::kGreeting));
    // The message must be settled before this line, since an empty one gives the low card of 200
    // units and a filled one the tall card of 416.
    view.height = design.measure.h(view.message.isEmpty() ? 200 : 416);

    const QColor small = design.color(design.byPreset("basic_3", "basic_1", "basic_3"));
    view.greetingStyle = readable(design.scaledStyle("small"), small, view.fill);
    view.pointsLabelStyle = view.greetingStyle;
    view.nameStyle = readable(design.scaledStyle("name"), small, view.fill);
    view.pointsStyle = view.nameStyle;
    view.messageStyle = readable(design.scaledStyle("medium"), identityTextColor(design), view.fill);
    view.profile = ProfileImageView::decide(design, &order);
    return view;
}

// The position at marks the end of what is already cut, so the runs joined together give the text
// back unchanged. "Get 150 points" becomes "Get ", "150" in the accent and " points"; "1 000"
// becomes three runs, its space a plain one between two accented numbers.
std::vector<TextRun> loyaltyRuns(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    std::vector<TextRun> runs;
    qsizetype at = 0;
    for (auto it = digits.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        if (match.capturedStart() > at)
            runs.push_back(TextRun{text.mid(at, match.capturedStart() - at), false});
        runs.push_back(TextRun{match.captured(), true});
        at = match.capturedEnd();
    }
    if (at < text.size())
        runs.push_back(TextRun{text.mid(at), false});
    return runs;
}

QString styledTextOf(const std::vector<TextRun> &runs, const QColor &plain, const QColor &accent)
{
    QString out;
    for (const TextRun &run : runs) {
        // Escaping has to come before the line breaks are replaced, or the inserted tags would be
        // escaped too and show up as text.
        QString piece = run.text.toHtmlEscaped();
        piece.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        piece.replace(QChar(0x2028), QLatin1String("<br>"));
        // Both values are filled in one pass, so a "%1" inside the piece stays as it was written.
        out += QStringLiteral("<font color=\"%1\">%2</font>").arg((run.accent ? accent : plain).name(QColor::HexArgb), piece);
    }
    return out;
}

AnonymCardView anonymCardView(const DesignSnapshot &design, const AppContext *context)
{
    AnonymCardView view;
    // Static so that the reference below always has a living object to bind to, and neither branch
    // copies the loyalty block.
    static const Loyalty kNoLoyalty;
    const Loyalty &loyalty = context && context->order ? context->order->loyalty : kNoLoyalty;
    view.greeting = design.upper(boundedText(loyalty.anonymousGreetingText, textBound::kGreeting));
    view.loyaltyText = design.upper(boundedText(loyalty.anonymousLoyaltyText, textBound::kGreeting));
    // Only the texts count here. An order with both a client and an anonymous text has both cards
    // marked as shown, so whoever draws them has to let the client's card win.
    view.shown = anonymCardShown(context);
    view.fill = design.color("plain_1");
    view.height = view.shown ? design.measure.h(208) : 0;
    view.qrData = loyalty.anonymousQrData;
    view.qrSize = design.measure.f(168);
    view.greetingStyle = readable(design.scaledStyle("medium"), identityTextColor(design), view.fill);
    view.loyaltyStyle = readable(design.scaledStyle("name"), identityTextColor(design), view.fill);
    // The brand's accent stays itself wherever it reads as large text.
    view.accent = readableVariant(design.color("general"), view.fill, 3.0);
    view.runs = loyaltyRuns(view.loyaltyText);
    // Comes last because it needs the runs, the adjusted plain colour and the accent.
    view.loyaltyStyledText = styledTextOf(view.runs, view.loyaltyStyle.color, view.accent);
    return view;
}

PaymentView paymentView(const DesignSnapshot &design, const Order &order)
{
    PaymentView view;
    const bool dark = design.dark;
    view.paid = order.isPayed();
    // All three conditions are needed: a paid order worth 150 points but without a client shows no
    // points line.
    view.earned = view.paid && order.loyalty.orderPointsEarned >= 1 && order.client.has_value();
    view.title = design.upper(view.paid ? AppTranslates::dialogPaymentSuccessTitle : AppTranslates::dialogPaymentTitle);
    if (!view.paid) {
        view.message = toString(AppTranslates::dialogPaymentMessage);
    } else if (order.client && !order.client->name.isEmpty()) {
        // Only the first "%s"; a text without one is shown as it is.
        view.message = fillPlaceholders(toString(AppTranslates::dialogPaymentSuccessMessageClientName),
                                        {boundedText(order.client->name, textBound::kName)});
    } else {
        // Also reached by a client with an empty name, so that the thank-you never has a blank
        // where the name belongs.
        view.message = toString(AppTranslates::dialogPaymentSuccessMessageAnonym);
    }
    if (view.earned) {
        view.pointsNumber = QLatin1Char('+') + QString::number(order.loyalty.orderPointsEarned);
        view.pointsWord = QLatin1Char(' ') + pluralBonus(order.loyalty.orderPointsEarned).toLower();
    }
    view.gapAfterTitle = design.measure.h(view.earned ? 18 : 10);
    view.gapAfterMessage = design.measure.h(view.earned ? 26 : 40);

    const QColor plain2 = design.color("plain_2");
    const QColor superdark = design.color("superdark");
    const QColor plain1 = design.color("plain_1");
    // Alpha 102 of 255 is 40 percent and 204 is 80 percent. Building each colour from its three
    // channels drops any alpha the design's colour carried, so the dimming does not depend on the
    // theme.
    view.scrim = design.byPreset(QColor(plain2.red(), plain2.green(), plain2.blue(), 102),
                          QColor(superdark.red(), superdark.green(), superdark.blue(), 204),
                          QColor(plain1.red(), plain1.green(), plain1.blue(), 102));
    view.box = design.byPreset(design.color("plain_1"), design.color("basic_3"), dark ? design.color("basic_1") : design.color("basic_3"));
    // The mark is a disc with its tick cut out: the box shows through the
    // tick, so one ratio decides both how the disc stands on the box and how
    // the tick reads on the disc (modern's dark green on its dark box: 3.2:1).
    view.success = readableVariant(design.color("success"), view.box);

    TextStyle title = design.scaledStyle("name");
    TextStyle message = design.scaledStyle("medium");
    if (design.config.isBasic()) {
        title.height = 1.0;
        // The wght axis is set after withWeight, so an entry already there for that axis is
        // replaced, not doubled.
        message = withVariation(withVariation(withWeight(message, 500), QStringLiteral("wdth"), 80), QStringLiteral("wght"), 500);
    } else if (design.config.isModern()) {
        title = withWeight(title, 800);
    }
    const QColor titleColor = design.byPreset(design.color("basic_3"), design.color("basic_2"), dark ? design.color("basic_3") : design.color("basic_1"));
    view.titleStyle = readable(title, titleColor, view.box);
    view.messageStyle = readable(message, titleColor, view.box);
    // The number: 24/20 of the message's size, line height 1.1, the accent.
    TextStyle number = message;
    // A message of size 20 gives a number of 24, one of 25 gives 30; an unset size counts as 20.
    // The other properties, the preset's weight among them, come along with the copy of message.
    number.fontSize = message.fontSize.value_or(20) * 24.0 / 20.0;
    number.height = 1.1;
    view.pointsNumberStyle = StyledText{number, design.color("general")};
    return view;
}

IdentityView IdentityView::build(const DesignSnapshot &design, const AppContext *context)
{
    IdentityView view;
    // Without a context or an order the views are built from a default order, whose client is
    // unset, so the client card stays hidden. anonymCardView gets the context itself and handles a
    // null one on its own.
    static const Order kNoOrder;
    const Order &order = context && context->order ? *context->order : kNoOrder;
    view.client = clientCardView(design, order);
    view.anonym = anonymCardView(design, context);
    view.payment = paymentView(design, order);
    return view;
}

// Tries the full width, then a shrunken column, then a row of its own. With a row of 500, nameRoom
// 100, nameWidth 200 and between 40, left is 160: points wanting 150 get 150, points wanting 200
// get 160, and points wanting 400 go below with the full 500, as 160 is under half of 400. A
// negative left, from a very long name, also ends below.
ClientRowLayout clientRowLayout(double rowWidth, double nameRoom, double nameWidth, double pointsWidth, double pointsMinimum,
                                double between)
{
    const double wanted = std::max(pointsMinimum, pointsWidth);
    const double left = rowWidth - nameRoom - nameWidth - between;
    if (left >= wanted)
        return {false, wanted};
    if (left >= wanted / 2)
        return {false, left};
    return {true, rowWidth};
}

} // namespace gs
