#include "text_ink.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <limits>
#include <set>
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

// The most that a glyph of `upper` reaching down and a glyph of `lower`
// reaching up add up to where the two stand over each other (their spans
// overlap, touching edges do not count); -infinity where none do. Long
// lines take one sweep from left to right over both lines' spans, holding
// those that are open: n log n in the glyphs of the two lines, whatever
// their widths, where trying every pair would be n².
double deepestOverlap(const std::vector<Ink> &upper, const std::vector<Ink> &lower)
{
    double deepest = -std::numeric_limits<double>::infinity();
    // Lines of a designed text are a few dozen glyphs: each pair is tried
    // faster than the sweep sorts.
    constexpr std::size_t kPairsTriedDirectly = 4096;
    if (upper.size() * lower.size() <= kPairsTriedDirectly) {
        for (const Ink &u : upper)
            for (const Ink &l : lower)
                if (l.right > u.left && l.left < u.right)
                    deepest = std::max(deepest, u.descent + l.ascent);
        return deepest;
    }
    struct Edge {
        double x;
        // Ends come before starts at the same x: spans that only touch stay apart.
        bool start;
        bool upper;
        double reach;
    };
    std::vector<Edge> edges;
    edges.reserve(2 * (upper.size() + lower.size()));
    const auto add = [&edges](const Ink &ink, bool isUpper, double reach) {
        // A span rounded to no width would close before it opened.
        if (!(ink.right > ink.left))
            return;
        edges.push_back(Edge{ink.left, true, isUpper, reach});
        edges.push_back(Edge{ink.right, false, isUpper, reach});
    };
    for (const Ink &ink : upper)
        add(ink, true, ink.descent);
    for (const Ink &ink : lower)
        add(ink, false, ink.ascent);
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.x != b.x ? a.x < b.x : a.start < b.start; });
    std::multiset<double> openUpper;
    std::multiset<double> openLower;
    for (const Edge &edge : edges) {
        std::multiset<double> &own = edge.upper ? openUpper : openLower;
        const std::multiset<double> &other = edge.upper ? openLower : openUpper;
        if (!edge.start) {
            own.erase(own.find(edge.reach));
            continue;
        }
        // Every span of the other line open here overlaps this one.
        if (!other.empty())
            deepest = std::max(deepest, edge.reach + *other.rbegin());
        own.insert(edge.reach);
    }
    return deepest;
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
        if (!above.empty() && !below.empty())
            needed = std::max(needed, deepestOverlap(above, below) + gap);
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

double lineWithinScale(const QFont &font, const QString &text, double width)
{
    if (width <= 0)
        return 1;
    const double needed = QFontMetricsF(font).horizontalAdvance(text);
    return needed > width ? width / needed : 1.0;
}

} // namespace gs
