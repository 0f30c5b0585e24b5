#include "greeting_view.h"

#include "tools/bounded_text.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"

#include <QFontMetricsF>
#include <cmath>

namespace gs {

GreetingPanelView GreetingPanelView::build(const DesignSnapshot &design, const AppContext *context, const GreetingChoice &choice,
                                           const QStringList &images, const QColor &fill)
{
    GreetingPanelView view;
    view.shown = context && choice.shown();
    if (!view.shown)
        return view;
    const DisplayMeasure &m = design.measure;
    const PanelFlex flex = PanelFlex::of(m.wide);
    // The panel less its 20 units all round.
    const double width = m.viewWidth() * flex.left / (flex.left + flex.right) - m.w(40);
    if (choice.logo) {
        view.logoUrl = context->greetingLogoImage.value_or(QString()).trimmed();
        // A brand mark, not a banner: it leaves the text room below it.
        view.logoWidth = width * 0.7;
        view.logoHeight = m.h(choice.text ? 240 : 320);
    }
    if (choice.text)
        view.text = design.upper(boundedText(context->greetingText.value_or(QString()).trimmed(), textBound::kGreeting));
    view.gap = m.h(32);
    // The panel's big line, as the guest's name is on the client card,
    // where the text takes three lines at most; a longer one (a narrow
    // panel, a broad face) in the card's message size, whole.
    TextStyle style = design.scaledStyle("name");
    if (!view.text.isEmpty()) {
        const QFontMetricsF metrics(fontOf(style));
        const QRectF block = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignHCenter, view.text);
        if (std::lround(block.height() / metrics.lineSpacing()) > 3)
            style = design.scaledStyle("medium");
    }
    view.textStyle = StyledText{style, readableVariant(design.color("basic_3"), fill)};
    if (choice.pictures && !images.isEmpty())
        view.picture = images.first();
    return view;
}

} // namespace gs
