/*
 * Paints a name made of coloured pieces, some with a rounded marker behind them, at a font size
 * fitted to the item's box. A new view, fit height or width leads to relayout, which chooses the
 * size, sets the implicit height and schedules a repaint. No layout is kept: paint builds it again
 * with layOut from the stored size and the current width, so both must pass the same inputs for
 * the measured height to match the picture.
 */
#include "promo_name_item.h"

#include "vorlek_core/tools/design_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace gs {

namespace {

struct NameLayout {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

// The name laid out at `pixelSize` in `width`: every line, aligned. A name
// longer than its lines ends its last line with "…" (`text` overrides the
// view's words for that second pass).
NameLayout layOut(const PromoNameView &view, double pixelSize, double width, const QString &cutText = {})
{
    QFont font = fontOf(view.style);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    QString text = cutText.isEmpty() ? view.text() : cutText;
    // QTextLayout breaks lines at the line separator, not at a newline. One character replaces
    // one, so the offsets of the pieces still hold.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    NameLayout out;
    out.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option(view.centred ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    out.layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    int at = 0;
    for (const PromoNamePiece &piece : view.pieces) {
        QTextLayout::FormatRange range;
        // Ranges lie end to end: pieces of 5 and 7 characters cover 0 to 5 and 5 to 12.
        range.start = at;
        range.length = int(piece.text.size());
        range.format.setForeground(piece.color);
        formats << range;
        at += range.length;
    }
    out.layout->setFormats(formats);
    // Zero means the style sets no line height, and the lines then follow the font's own.
    const double step = view.style.height ? *view.style.height * pixelSize : 0;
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
    // Only the first pass looks for words left over; the text it cuts is laid out once more and
    // not cut again. Trailing spaces do not count as left over.
    if (cutText.isEmpty() && lines > 0) {
        const QTextLine last = out.layout->lineAt(lines - 1);
        const qsizetype shown = last.textStart() + last.textLength();
        if (!text.mid(shown).trimmed().isEmpty()) {
            QString lastLine = text.mid(last.textStart(), last.textLength());
            // A forced break at the end of the last line becomes a space, otherwise the ellipsis
            // would fall onto a line of its own.
            lastLine.replace(QChar::LineSeparator, QLatin1Char(' '));
            return layOut(view, pixelSize, width, text.left(last.textStart()) + withEllipsis(lastLine, font, width));
        }
    }
    return out;
}

} // namespace

PromoNameItem::PromoNameItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, &PromoNameItem::relayout);
    connect(this, &QQuickItem::heightChanged, this, [this] {
        // With a fit height the item's own height plays no part in the fit, so a height that
        // follows the implicit height does not start another layout.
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
    const QSizeF box(width(), m_fitHeight > 0 ? m_fitHeight : height());
    // Until the item has a size and a text there is nothing to fit; the previous font size and
    // implicit height remain.
    if (box.width() <= 0 || box.height() <= 0 || m_view.pieces.empty())
        return;
    QFont font = fontOf(m_view.style);
    const double lineHeight = m_view.style.height.value_or(0);
    m_fontSize = fitFontSize(m_view.text(), font, m_view.largest, m_view.maxLines, box, lineHeight);
    const NameLayout laid = layOut(m_view, m_fontSize, box.width());
    // The size and height are in place before laidOut, so its listeners read the new values. The
    // repaint is asked for even if neither changed, as the colours may have.
    setImplicitHeight(laid.height);
    Q_EMIT laidOut();
    update();
}

void PromoNameItem::paint(QPainter *painter)
{
    if (m_view.pieces.empty() || m_fontSize <= 0)
        return;
    const NameLayout laid = layOut(m_view, m_fontSize, width());
    const QString lower = m_view.text().toLower();
    painter->setPen(Qt::NoPen);
    // Markers first, under the text; only the first occurrence of a piece.
    for (const PromoNamePiece &piece : m_view.pieces) {
        if (piece.marker.alpha() == 0 || piece.text.isEmpty())
            continue;
        // The search ignores case and starts from the beginning of the name: a marked piece "tea"
        // in "Tea and tea" marks characters 0 to 3.
        const int start = int(lower.indexOf(piece.text.toLower()));
        if (start < 0)
            continue;
        const int end = start + int(piece.text.size());
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            const QTextLine line = laid.layout->lineAt(i);
            // The piece is clipped to each line, giving one marker per line it touches. A piece
            // from 8 to 20 with a line ending at 14 is marked from 8 to 14 and from 14 to 20.
            const int from = std::max(start, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (from >= to)
                continue;
            const double x1 = line.cursorToX(from);
            const double x2 = line.cursorToX(to);
            // In right-to-left text the later cursor position lies further left, hence the minimum
            // and the absolute width.
            const QRectF box(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
            painter->setBrush(piece.marker);
            painter->drawRoundedRect(m_view.markerRect(box), 4, 4);
        }
    }
    for (int i = 0; i < laid.layout->lineCount(); ++i)
        laid.layout->lineAt(i).draw(painter, QPointF(0, 0));
}

} // namespace gs
