#pragma once

#include "text_item.h"

#include <QColor>
#include <optional>

namespace gs {

// One styled run of a marked-up text, for the view that draws it with the
// caller's text style.
struct RichTextSpan {
    QString text;
    QColor color;
    TextItemType type = TextItemType::text;
    // What a tap opens, for link pieces ("mailto:..." for e-mail).
    std::optional<QString> link;
    bool operator==(const RichTextSpan &) const = default;
};

// The markup of promotion and dish names: "!hide!" fragments, the "!code!"
// promo-code tag and the colour tags ("@GENERAL@...@GENERAL@").
struct ToolsRichText {
    // One `text` piece with the hidden fragments removed.
    static TextItems prepareText(const QString &text);
    // Split `text` pieces in place, by "!code!" and by each colour tag.
    static void splitByPromocode(TextItems &items);
    static void splitByColors(TextItems &items);
    // Texts upper-cased when `upperCase`; the base colour is the style's,
    // or white. Promo codes and links take `accent`.
    static QList<RichTextSpan> buildSpans(const TextItems &items, const std::optional<QColor> &styleColor, bool upperCase,
                                          const QColor &accent);
    // Blanks inside rouble prices ("1 250 ₽") become no-break spaces.
    static QString prepareDishName(const QString &name);

    // Splits `text` pieces at `tag` (any case): parts between an opening and
    // a closing tag get `type`; empty parts are dropped. A piece that is
    // nothing but tags is left whole.
    static void splitByTag(TextItems &items, const QString &tag, TextItemType type);
};

} // namespace gs
