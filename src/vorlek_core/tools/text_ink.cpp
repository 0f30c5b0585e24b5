#include "text_ink.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace gs {

namespace {

struct Ink {
    double left = 0;
    double right = 0;
    // Above and below the baseline.
    double ascent = 0;
    double descent = 0;
};

std::vector<Ink> inkOf(const QTextLine &line)
{
    std::vector<Ink> inks;
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF box = raw.boundingRect(glyphs[i]);
            if (box.isEmpty())
                continue;
            // The box is the glyph's own, from its origin on the baseline.
            inks.push_back(Ink{positions[i].x() + box.left(), positions[i].x() + box.right(), -box.top(), box.bottom()});
        }
    }
    return inks;
}

} // namespace

namespace {

// Every designed text asks again whenever its text, width or style changes,
// and most ask the same as before (a rebuilt order, a carousel's pages):
// answers are kept, a few thousand at most. Painted items ask from the
// render thread.
struct InkMemo {
    QMutex mutex;
    QHash<QString, double> answers;
};

InkMemo &inkMemo()
{
    static InkMemo memo;
    return memo;
}

double laidOutInkLineHeight(const QFont &font, const QString &text, double width, double designed, QTextOption::WrapMode wrap,
                            Qt::Alignment alignment);

} // namespace

double inkLineHeight(const QFont &font, const QString &text, double width, double designed, QTextOption::WrapMode wrap,
                     Qt::Alignment alignment)
{
    if (text.isEmpty() || width <= 0)
        return designed;
    const QString key = font.key() + QChar(0) + text + QChar(0) + QString::number(width) + QChar(0) + QString::number(designed)
                        + QChar(0) + QString::number(int(wrap)) + QChar(0) + QString::number(int(alignment));
    InkMemo &memo = inkMemo();
    {
        QMutexLocker lock(&memo.mutex);
        if (const auto found = memo.answers.constFind(key); found != memo.answers.constEnd())
            return *found;
    }
    const double answer = laidOutInkLineHeight(font, text, width, designed, wrap, alignment);
    QMutexLocker lock(&memo.mutex);
    if (memo.answers.size() > 4000)
        memo.answers.clear();
    memo.answers.insert(key, answer);
    return answer;
}

namespace {

double laidOutInkLineHeight(const QFont &font, const QString &text, double width, double designed, QTextOption::WrapMode wrap,
                            Qt::Alignment alignment)
{
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option(alignment);
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();

    // A hair of air between glyphs that would otherwise touch.
    const double gap = std::max(1.0, font.pixelSize() > 0 ? font.pixelSize() * 0.04 : font.pointSizeF() * 0.05);
    double needed = designed;
    std::vector<Ink> above;
    for (int i = 0; i < layout.lineCount(); ++i) {
        std::vector<Ink> below = inkOf(layout.lineAt(i));
        for (const Ink &upper : above) {
            for (const Ink &lower : below) {
                if (lower.right <= upper.left || lower.left >= upper.right)
                    continue;
                needed = std::max(needed, upper.descent + lower.ascent + gap);
            }
        }
        above = std::move(below);
    }
    return needed;
}

} // namespace

double wordsWithinScale(const QFont &font, const QString &text, double width)
{
    if (width <= 0)
        return 1;
    const QFontMetricsF metrics(font);
    double widest = 0;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString &word : text.split(space, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest > width ? width / widest : 1.0;
}

} // namespace gs
