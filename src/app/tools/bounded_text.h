#pragma once

#include <QString>

namespace gs {

// How much of a peer's free text a guest screen ever takes, by kind. Each is
// well past what its box can show: a name wraps to a few lines of a panel
// at most, a greeting fills the left panel at four lines. What lies beyond
// never reaches a layout, a measure or a model.
namespace textBound {
// A guest's, a dish's, a modifier's, a tag's, a restaurant's name; an order
// number; a terminal's id.
inline constexpr int kName = 200;
// A dish's name before its bracketed notes are taken out: the notes may be
// long, the name left after them is bounded again by kName.
inline constexpr int kRawName = 1000;
// A promotion's name with its mark-up (codes, colours, hidden parts), cut
// again at its line limit when drawn.
inline constexpr int kPromotionName = 1000;
// The restaurant's greeting, the client's greeting message, the anonymous
// card's texts.
inline constexpr int kGreeting = 1000;
// Tags over a promotion's picture: a row of a few fits.
inline constexpr int kTags = 8;
} // namespace textBound

// `text` when it has at most `maxChars` characters; otherwise its start
// ending in "…", `maxChars` characters in all. The cut falls between
// graphemes (an accent stays on its letter, a surrogate pair is never
// split), trailing white space before "…" is dropped. Only the start of a
// long text is read.
QString boundedText(const QString &text, int maxChars);

} // namespace gs
