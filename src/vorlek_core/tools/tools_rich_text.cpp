/*
 * Turns marked-up names into typed, coloured runs for a view. prepareText() makes a single plain
 * piece, the split methods cut it at their tags, and buildSpans() gives the resulting pieces
 * colours and links. Splitting touches only pieces still of type `text`, so the order of the split
 * calls decides which tag wins where tags are nested. prepareDishName() stands apart and works on
 * a bare string.
 */
#include "tools_rich_text.h"

#include "vorlek_core/translate/app_translates.h"

#include <QRegularExpression>

namespace gs {

namespace {

struct ColorTag {
    const char *tag;
    TextItemType type;
};

// The closing "@" is part of each tag, so "@GENERAL@" does not match inside "@GENERAL_V2@" and the
// two may stand in any order.
constexpr ColorTag kColorTags[] = {
    {"@PLAIN_1@", TextItemType::plain_1},     {"@PLAIN_2@", TextItemType::plain_2},
    {"@BASIC_1@", TextItemType::basic_1},     {"@BASIC_2@", TextItemType::basic_2},
    {"@BASIC_3@", TextItemType::basic_3},     {"@DARK_1@", TextItemType::dark_1},
    {"@DARK_2@", TextItemType::dark_2},       {"@SUPERDARK@", TextItemType::superdark},
    {"@LIGHT@", TextItemType::light},         {"@GENERAL@", TextItemType::general},
    {"@GENERAL_V2@", TextItemType::generalV2}, {"@SECONDARY@", TextItemType::secondary},
    {"@SECONDARY_V2@", TextItemType::secondaryV2}, {"@TERTIARY@", TextItemType::tertiary},
    {"@GREEN@", TextItemType::green},         {"@ERROR@", TextItemType::error},
    {"@SUCCESS@", TextItemType::success},     {"@HINT@", TextItemType::hint},
};

// Two characters, a backslash and an "n", not a line break. A text that already contains this pair
// gets a real line break from prepareText().
const QString kRichBackslashN = QStringLiteral("\\n");

// `accent` is asked only when a piece is drawn in it.
template<class Accent>
QList<RichTextSpan> spansOf(const TextItems &items, const std::optional<QColor> &styleColor, bool upperCase, Accent accent)
{
    const QColor base = styleColor.value_or(QColor(Qt::white));
    QList<RichTextSpan> spans;
    for (const TextItem &item : items) {
        RichTextSpan span{upperCase ? toUpperCaseFull(item.text) : item.text, base, item.type, std::nullopt};
        switch (item.type) {
        case TextItemType::promocode:
        case TextItemType::accent:
            span.color = accent();
            break;
        case TextItemType::url:
            span.color = accent();
            // Falls back to the item's own text, not the span's, since upper-casing could change
            // where the link leads.
            span.link = item.args.isEmpty() ? item.text : item.args;
            break;
        case TextItemType::email:
            span.color = accent();
            span.link = QStringLiteral("mailto:") + item.args;
            break;
        default:
            // Colour kinds are drawn in their own colour by the view.
            break;
        }
        spans.append(span);
    }
    return spans;
}

} // namespace

TextItems ToolsRichText::prepareText(const QString &text)
{
    // Line breaks are hidden first so that one hidden fragment may span lines.
    static const QRegularExpression hidden(QStringLiteral("!hide!.*!hide!"), QRegularExpression::DotMatchesEverythingOption);
    QString out = text;
    out.replace(QLatin1Char('\n'), kRichBackslashN);
    // The match is greedy and runs from the first tag to the last: "a!hide!x!hide!b!hide!y!hide!c"
    // becomes "ac". A single tag without a partner stays in the text.
    out.remove(hidden);
    out.replace(kRichBackslashN, QStringLiteral("\n"));
    return {TextItem{out, TextItemType::text, {}}};
}

void ToolsRichText::splitByTag(TextItems &items, const QString &tag, TextItemType type)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].type != TextItemType::text)
            continue;
        // Empty parts are kept so that odd positions are always the ones after an opening tag:
        // "@HINT@b@HINT@" splits into "", "b", "" and "b" at position 1 gets the type. With no
        // closing tag, the rest of the piece is typed.
        const QStringList parts = items[i].text.split(tag, Qt::KeepEmptyParts, Qt::CaseInsensitive);
        TextItems pieces;
        for (qsizetype n = 0; n < parts.size(); ++n)
            if (!parts[n].isEmpty())
                pieces.append(TextItem{parts[n], n % 2 == 0 ? TextItemType::text : type, {}});
        // No tag, or nothing but tags: the piece stays as it is. A single
        // remaining part still drops its tags, so a name wrapped whole in a
        // colour tag shows coloured instead of showing the tags.
        if (parts.size() < 2 || pieces.isEmpty())
            continue;
        items.removeAt(i);
        for (qsizetype k = 0; k < pieces.size(); ++k)
            items.insert(i + k, pieces[k]);
        // Steps over the new pieces, less one for the loop's own increment: three pieces put in at
        // 0 move `i` to 2, and the loop goes on at 3.
        i += pieces.size() - 1;
    }
}

void ToolsRichText::splitByPromocode(TextItems &items)
{
    splitByTag(items, QStringLiteral("!code!"), TextItemType::promocode);
}

void ToolsRichText::splitByColors(TextItems &items)
{
    // Each pass sees only what the earlier ones left as `text`; a colour tag inside an already
    // coloured piece stays there as literal characters.
    for (const ColorTag &tag : kColorTags)
        splitByTag(items, QString::fromLatin1(tag.tag), tag.type);
}

QList<RichTextSpan> ToolsRichText::buildSpans(const TextItems &items, const std::optional<QColor> &styleColor, bool upperCase,
                                              const QColor &accent)
{
    return spansOf(items, styleColor, upperCase, [&accent] { return accent; });
}

QString ToolsRichText::prepareDishName(const QString &name)
{
    static const QRegularExpression thousands(QStringLiteral("([0-9]+) ([0-9]+) ₽"));
    static const QRegularExpression plain(QStringLiteral("([0-9]+) ₽"));
    QString out = name;
    // The thousands form has to go first. In "1 250 ₽" the plain pattern would replace the blank
    // before the rouble sign, this pattern would no longer match, and the blank after "1" would
    // remain breakable.
    out.replace(thousands, QStringLiteral("\\1\u00a0\\2\u00a0₽"));
    out.replace(plain, QStringLiteral("\\1\u00a0₽"));
    return out;
}

} // namespace gs
