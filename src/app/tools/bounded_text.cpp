#include "bounded_text.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace gs {

QString boundedText(const QString &text, int maxChars)
{
    if (maxChars < 1)
        return {};
    if (text.size() <= maxChars)
        return text;
    qsizetype cut = maxChars - 1;
    // Whether a grapheme ends at the cut depends on the characters just
    // around it; the finder reads only those, not the whole text.
    constexpr qsizetype kLookAhead = 32;
    const QStringView head = QStringView(text).left(std::min(text.size(), cut + kLookAhead));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
    graphemes.setPosition(cut);
    if (!graphemes.isAtBoundary()) {
        // One cluster longer than the whole bound (a letter under hundreds
        // of marks) is cut inside, between its characters.
        const qsizetype before = graphemes.toPreviousBoundary();
        if (before > 0)
            cut = before;
    }
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    while (cut > 0 && text.at(cut - 1).isSpace())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace gs
