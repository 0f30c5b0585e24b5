#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>

namespace gs {

// The distance between baselines at which `text`, wrapped at `width` in
// `font`, has no glyph touching one on the line above or below: `designed`
// itself wherever that already holds, else just enough more. Only glyphs
// that stand over each other count, so an "Й" or "Ё" grows the spacing only
// where it sits under a letter of the line above (a descending "Д" counts
// too). "\n" breaks a line as it does in a QML Text; `wrap` is how the text
// wraps (a QML Text's wrap modes are these) and `alignment` how its lines
// stand (centred lines put other glyphs over each other than left ones).
double inkLineHeight(const QFont &font, const QString &text, double width, double designed,
                     QTextOption::WrapMode wrap = QTextOption::WordWrap, Qt::Alignment alignment = Qt::AlignLeft);

// The factor (at most 1) by which `font` must shrink for the widest word of
// `text` to fit `width`: a line can break between words, never inside one.
double wordsWithinScale(const QFont &font, const QString &text, double width);
// The factor (at most 1) by which `font` must shrink for the whole of
// `text`, on one line, to fit `width`: an amount and its currency, which
// never break.
double lineWithinScale(const QFont &font, const QString &text, double width);

} // namespace gs
