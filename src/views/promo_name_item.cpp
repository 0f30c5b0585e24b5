/*
 * Fits a name made of coloured pieces into a box and draws it. A change of view, fit height or box
 * size leads to relayout(), which finds the font size, takes the implicit height from a layout at
 * that size and asks for a repaint. The laid-out text is not kept: paint(), drawnRuns() and cut()
 * build it again with layOut() from the stored view, the stored font size and the current width,
 * so they share the same line breaks. Until a first relayout() has set a size they give nothing.
 */
#include "promo_name_item.h"

#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/tools/text_ink.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace gs {

namespace {

struct NameLayout {
    // Held by pointer because a QTextLayout can be neither copied nor moved, while this struct is
    // returned by value. Lines taken from it refer back to it, so it must outlive them.
    std::unique_ptr<QTextLayout> layout;
    // What the lines show: the view's pieces, cut at the line limit.
    std::vector<PromoNamePiece> pieces;
    double height = 0;
};

// The name laid out at `pixelSize` in `width`: every line, aligned. A name
// longer than its lines is cut at the last one (shownPieces).
NameLayout layOut(const PromoNameView &view, double pixelSize, double width)
{
    QFont font = fontOf(view.style);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    NameLayout out;
    out.pieces = shownPieces(view.pieces, font, width, view.maxLines);
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const PromoNamePiece &piece : out.pieces) {
        // Ranges count characters in the joined text: pieces of 5 and 3 characters get start 0,
        // length 5 and start 5, length 3.
        QTextLayout::FormatRange range;
        range.start = int(text.size());
        range.length = int(piece.text.size());
        range.format.setForeground(piece.color);
        formats << range;
        text += piece.text;
    }
    // One character for one, so the ranges above still fit. QTextLayout breaks a line at a
    // separator, not at a newline character.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    out.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option(view.centred ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    out.layout->setTextOption(option);
    out.layout->setFormats(formats);
    // Tight designed lines move apart just enough where an accent (ТРЁХ)
    // would touch a glyph of the line above.
    const double step = view.style.height ? inkLineHeight(font, text, width, *view.style.height * pixelSize, QTextOption::WordWrap,
                                                               view.centred ? Qt::AlignHCenter : Qt::AlignLeft) : 0;
    out.layout->beginLayout();
    int lines = 0;
    double y = 0;
    // Lines past the last one are never made (a made line would be drawn).
    while (lines < view.maxLines) {
        QTextLine line = out.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Tight line heights set lines closer than their glyphs are tall:
        // the last line's glyphs still belong to the item.
        out.height = std::max(out.height, y + line.height());
        y += step > 0 ? step : line.height();
        ++lines;
    }
    out.layout->endLayout();
    return out;
}

} // namespace

PromoNameItem::PromoNameItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, &PromoNameItem::relayout);
    // With a fit height set, the item's own height plays no part in the box, so a change of it,
    // such as one that follows the implicit height set in relayout(), needs no new layout.
    connect(this, &QQuickItem::heightChanged, this, [this] {
        if (m_fitHeight <= 0)
            relayout();
    });
}

void PromoNameItem::setView(const QVariant &view)
{
    const PromoNameView next = view.value<PromoNameView>();
    if (next == m_view)
        return;
    m_view = next;
    Q_EMIT viewChanged();
    relayout();
}

void PromoNameItem::setFitHeight(double height)
{
    if (height == m_fitHeight)
        return;
    m_fitHeight = height;
    Q_EMIT fitHeightChanged();
    relayout();
}

void PromoNameItem::relayout()
{
    // A box without width or height, as before the item gets its size, is left alone; the size
    // signals connected in the constructor bring the call back.
    const QSizeF box(width(), m_fitHeight > 0 ? m_fitHeight : height());
    if (box.width() <= 0 || box.height() <= 0 || m_view.pieces.empty())
        return;
    QFont font = fontOf(m_view.style);
    const double lineHeight = m_view.style.height.value_or(0);
    m_fontSize = fitFontSize(m_view.text(), font, m_view.largest, m_view.maxLines, box, lineHeight);
    const NameLayout laid = layOut(m_view, m_fontSize, box.width());
    setImplicitHeight(laid.height);
    Q_EMIT laidOut();
    update();
}

void PromoNameItem::paint(QPainter *painter)
{
    if (m_view.pieces.empty() || m_fontSize <= 0)
        return;
    const NameLayout laid = layOut(m_view, m_fontSize, width());
    QString lower;
    for (const PromoNamePiece &piece : laid.pieces)
        lower += piece.text.toLower();
    painter->setPen(Qt::NoPen);
    // Markers first, under the text; only the first occurrence of a piece.
    for (const PromoNamePiece &piece : laid.pieces) {
        if (piece.marker.alpha() == 0 || piece.text.isEmpty())
            continue;
        const int start = int(lower.indexOf(piece.text.toLower()));
        if (start < 0)
            continue;
        const int end = start + int(piece.text.size());
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            const QTextLine line = laid.layout->lineAt(i);
            // The piece's share of this line: characters 5 to 12 on a line that starts at 8 and
            // holds 10 give 8 to 12. A piece that ends before the line gives from >= to and no
            // marker.
            const int from = std::max(start, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (from >= to)
                continue;
            const double x1 = line.cursorToX(from);
            const double x2 = line.cursorToX(to);
            // In right-to-left text the later cursor position lies further left; the minimum and
            // the absolute difference keep the box's width positive.
            const QRectF box(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
            painter->setBrush(piece.marker);
            painter->drawRoundedRect(m_view.markerRect(box), 4, 4);
        }
    }
    for (int i = 0; i < laid.layout->lineCount(); ++i)
        laid.layout->lineAt(i).draw(painter, QPointF(0, 0));
}

QList<PromoNameItem::DrawnRun> PromoNameItem::drawnRuns() const
{
    QList<DrawnRun> runs;
    if (m_view.pieces.empty() || m_fontSize <= 0)
        return runs;
    const NameLayout laid = layOut(m_view, m_fontSize, width());
    // A running offset into the joined text places each piece, so two pieces with equal text get
    // runs at different places.
    int start = 0;
    for (const PromoNamePiece &piece : laid.pieces) {
        const int end = start + int(piece.text.size());
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            const QTextLine line = laid.layout->lineAt(i);
            const int from = std::max(start, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            // For a line the piece is not on, the length is zero or negative; the test below drops
            // that result whatever mid() gave, and drops parts made of spaces alone.
            const QString part = piece.text.mid(from - start, to - from).trimmed();
            if (from >= to || part.isEmpty())
                continue;
            const double x1 = line.cursorToX(from);
            const double x2 = line.cursorToX(to);
            runs << DrawnRun{QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height()), part, piece.color, piece.marker};
        }
        start = end;
    }
    return runs;
}

bool PromoNameItem::cut() const
{
    if (m_view.pieces.empty() || m_fontSize <= 0)
        return false;
    QString shown;
    // The pieces are compared rather than the layout's text, where newlines have become line
    // separators and would count as a difference.
    for (const PromoNamePiece &piece : layOut(m_view, m_fontSize, width()).pieces)
        shown += piece.text;
    return shown != m_view.text();
}

} // namespace gs
