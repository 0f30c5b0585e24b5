/*
 * Decides which parts of the home screen appear for a context, without measuring or drawing them.
 * HomeChoice::choose settles the idle view first, then the order display's parts, and last the
 * greeting, which needs those that would fill the left panel to be absent. The anonymous card's
 * condition lives in anonymCardShown, which anonymCardView also asks, so panel and card agree.
 */
#include "home_choice.h"

#include "utils/double_text.h"

namespace gs {

bool anonymCardShown(const AppContext *context)
{
    if (!context || !context->order)
        return false;
    const Loyalty &loyalty = context->order->loyalty;
    return !loyalty.anonymousGreetingText.isEmpty() || !loyalty.anonymousLoyaltyText.isEmpty();
}

HomeChoice HomeChoice::choose(const AppContext *context, const QStringList &images, const std::vector<Promotion> &promotions,
                              const QStringList &failedImages)
{
    HomeChoice choice;
    const bool opened = context && context->orderOpened.value_or(false);
    // An unset orderOpened counts as not opened. Without loaded images there is nothing to idle
    // on, so the order display is chosen even then; a null context ends there too, with only the
    // promo bar possible.
    if (context && !opened && !images.isEmpty()) {
        choice.mode = Mode::idle;
        return choice;
    }
    const Order *order = context && context->order ? &*context->order : nullptr;
    choice.client = order && order->client.has_value();
    choice.promoBar = !promotions.empty() || (order && !order->loyalty.recommendations.empty());
    choice.paying = context && (context->isPaymentScreen() || (order && order->isPayed()));
    const bool identity = choice.client || anonymCardShown(context);
    if (context && !identity && !choice.promoBar) {
        const QString logo = context->greetingLogoImage.value_or(QString()).trimmed();
        choice.greeting.logo = !logo.isEmpty() && !failedImages.contains(logo);
        choice.greeting.text = !context->greetingText.value_or(QString()).trimmed().isEmpty();
        // A failed logo with no text leaves the pictures to greet.
        choice.greeting.pictures = !choice.greeting.logo && !choice.greeting.text && !images.isEmpty();
    }
    return choice;
}

PanelFlex PanelFlex::of(bool isWideScreen)
{
    return isWideScreen ? PanelFlex{540, 484} : PanelFlex{384, 384};
}

QString screenParamsText(bool isWideScreen, const QSizeF &viewSize)
{
    return QStringLiteral("ScreenParams isWideScreen[%1] width[%2] height[%3]")
        .arg(isWideScreen ? QStringLiteral("true") : QStringLiteral("false"), doubleText(viewSize.width()),
             doubleText(viewSize.height()));
}

} // namespace gs
