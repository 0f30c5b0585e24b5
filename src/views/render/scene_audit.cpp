/*
 * Walks the items of a Qt Quick window in paint order and compares them with a picture of that
 * window, returning a list of findings about texts and layout. The free helpers flatten the scene,
 * measure texts and read pixels, and the class at the end runs the checks over two shared lists:
 * the drawn items and the text runs taken from them. The steps depend on their order: the items
 * hidden by a full-window layer are marked before texts are gathered, and overlaps are found
 * before contrast, which passes over covered runs. Geometry and colours of texts come from the
 * items, backgrounds come from the picture, so both must show the same moment.
 */
#include "scene_audit.h"

#include "home/promo_view.h"
#include "views/corner_mask.h"
#include "views/promo_name_item.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/translate/app_translates.h"

#include <QFontMetricsF>
#include <QImage>
#include <QJSValue>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace gs {

namespace {

// The texts a guest reads first, by objectName: the guest's name and
// points, the total, the order lines' names and amounts, a promotion's name
// (its marked part is a run of the same item) and the payment's title.
// "parent/child" asks for `parent` as the text's nearest named ancestor: an
// order line's amount, not a modifier's, is key.
const QStringList kKeyTexts{QStringLiteral("clientName"),   QStringLiteral("clientPointsTotal"), QStringLiteral("summaryTotal"),
                            QStringLiteral("productName"),  QStringLiteral("productPrice/priceAmount"), QStringLiteral("promoName"),
                            QStringLiteral("paymentTitle")};

// AAA for the key texts; large type (24 px and up) reads at the AA floor.
constexpr double kKeyContrast = 7.0;
constexpr double kLargeTextPixels = 24;
// A text a tenth covered has lost letters.
constexpr double kCoveredShare = 0.10;
// More than this share of the left panel in one colour is reported. It has to stay above a
// quarter, because flattest() is sure to find a colour only from there up.
constexpr double kBlankShare = 0.40;
// An item over nearly the whole window is a scrim or a page, not a bar.
constexpr double kFullWindowShare = 0.95;
// Sum over the channels: a pixel this far from the text's colour is
// behind the glyphs (or an edge blended mostly from the background).
constexpr int kFarFromInk = 96;
// Fewer far pixels than this share: the background is the text's colour.
constexpr double kFarShareAtLeast = 0.05;
// A full-window rectangle this opaque veils what is under it; an item this
// opaque over a text hides it.
constexpr double kVeilAlpha = 0.05;
constexpr double kCoverAlpha = 0.3;
// Lines enough for any promotion name: the box's height decides.
constexpr int kAnyLines = 1000;

// An item as drawn, in the order the scene graph draws them.
struct Drawn {
    // Owned by the scene, not by this record, so the record is good only while the scene stays as
    // it was collected.
    QQuickItem *item = nullptr;
    // Its own area in the window, cut by every clip above it.
    QRectF rect;
    // The clip its content is cut to.
    QRectF clip;
    // The item's own opacity multiplied by that of its ancestors: 0.5 inside 0.5 is drawn at 0.25.
    double opacity = 1;
    // Under a full-window scrim or page drawn later.
    bool behind = false;
};

// One colour of one text as drawn.
struct TextRun {
    // Index into the list of drawn items, which therefore must not be reordered once runs exist.
    // The coloured runs of one promotion name share the same index.
    int drawn = 0;
    // In window coordinates, already cut by the clip.
    QRectF rect;
    QString text;
    // The text's own colour, before the opacity of the item and its ancestors is applied;
    // contrast() blends that in.
    QColor color;
    double pixelSize = 0;
    // Set by overlaps() and read by contrast(): pixels under a covered text belong to something
    // else and would give a meaningless ratio.
    bool covered = false;
};

// A short readable type name. Types declared in QML carry a generated suffix, so
// "CardRow_QMLTYPE_12" becomes "CardRow" and "QQuickRectangle_QML_5" becomes "Rectangle".
QString typeName(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype qml = name.indexOf(QLatin1String("_QML"));
    if (qml > 0)
        name.truncate(qml);
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    if (name.startsWith(QLatin1String("gs::")))
        name = name.mid(4);
    return name;
}

QString labelOf(const QQuickItem *item)
{
    return item->objectName().isEmpty() ? typeName(item) : item->objectName();
}

// Names from the outermost named ancestor down to the item. Ancestors without an objectName are
// left out, while the item itself is always present, by its type if it has no name.
QString pathOf(const QQuickItem *item)
{
    QStringList names{labelOf(item)};
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem())
        if (!up->objectName().isEmpty())
            names.prepend(up->objectName());
    return names.join(QLatin1Char('/'));
}

// The nearest ancestor with this name, or null. The item itself is not considered.
const QQuickItem *namedAncestor(const QQuickItem *item, const QString &name)
{
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem())
        if (up->objectName() == name)
            return up;
    return nullptr;
}

// Qt Quick's own text classes live in private headers, so they are recognised by class name;
// inherits() also accepts types derived from them in QML.
bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")
        || qobject_cast<const PromoNameItem *>(item);
}

// Children in the order they are drawn: by z, those below zero before
// their parent (QQuickItemPrivate::paintOrderChildItems).
void collect(QQuickItem *item, double opacity, const QRectF &clip, std::vector<Drawn> &out)
{
    // Returning here drops the whole subtree, as children of an invisible or fully transparent
    // item are not drawn either.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const double shown = opacity * item->opacity();
    // The bounding rectangle in the window, so for a rotated item it is larger than the item
    // itself.
    const QRectF own = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF inner = item->clip() ? clip & own : clip;
    QList<QQuickItem *> children = item->childItems();
    // The sort must be stable: siblings with equal z are drawn in child order. The two loops below
    // rely on the sorted list to split it at the first child with z of zero or more.
    std::stable_sort(children.begin(), children.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    auto child = children.cbegin();
    for (; child != children.cend() && (*child)->z() < 0; ++child)
        collect(*child, shown, inner, out);
    // The item goes in between its negative-z children and the rest, so a higher index in the list
    // means drawn later. overlaps() and markBehind() rest on that.
    out.push_back(Drawn{item, own & inner, inner, shown, false});
    for (; child != children.cend(); ++child)
        collect(*child, shown, inner, out);
}

double pixelSizeOf(const QFont &font)
{
    // A font set in points reports a pixel size of -1; it is converted at 96 dots per inch, so 12
    // pt gives 16 px.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}

// What a Qt Quick text draws: its laid-out box, text and colour; the size
// it is drawn at (smaller than its font's when fitted).
TextRun runOf(QQuickItem *item, int index, const QRectF &clip)
{
    TextRun run;
    run.drawn = index;
    run.rect = item->mapRectToScene(item->boundingRect()) & clip;
    // For an input field displayText is what appears on screen, such as the mask characters of a
    // password field, whereas text is the value behind it.
    run.text = item->inherits("QQuickTextInput") ? item->property("displayText").toString() : item->property("text").toString();
    run.color = item->property("color").value<QColor>();
    run.pixelSize = pixelSizeOf(item->property("font").value<QFont>());
    // fontInfo describes the font really used, so a text shrunk to fit reports its reduced size
    // here. Where it is absent or zero, the size of the requested font stands.
    const QJSValue info = item->property("fontInfo").value<QJSValue>();
    if (info.isObject() && info.property(QStringLiteral("pixelSize")).toNumber() > 0)
        run.pixelSize = info.property(QStringLiteral("pixelSize")).toNumber();
    return run;
}

// The picture as 32-bit pixels, read a scan line at a time.
QImage asPixels(const QImage &picture)
{
    // The pixel loops read each scan line as QRgb values, which holds for these three formats.
    // Others differ in byte order or depth and are converted first.
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return picture;
    default:
        return picture.convertToFormat(QImage::Format_RGB32);
    }
}

// Finds the first value at which more than half of the samples have been seen. With 5 samples that
// is the third smallest, with 4 also the third. An empty histogram gives 255.
int medianOf(const std::array<int, 256> &histogram, int count)
{
    int seen = 0;
    for (int value = 0; value < 256; ++value) {
        seen += histogram[size_t(value)];
        if (2 * seen > count)
            return value;
    }
    return 255;
}

// The colour behind a text: the median, channel by channel, of the box's
// pixels far from the text's own colour (the glyphs left out); of all of
// them where hardly any is far, for then the text is drawn on its own colour.
QColor colourBehind(const QImage &pixels, const QRect &box, QRgb ink)
{
    std::array<std::array<int, 256>, 3> far{}, all{};
    int farCount = 0;
    int count = 0;
    const int ir = qRed(ink), ig = qGreen(ink), ib = qBlue(ink);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = line[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            ++all[0][size_t(r)];
            ++all[1][size_t(g)];
            ++all[2][size_t(b)];
            ++count;
            // Distance is summed over the channels. For black ink a pixel of (40, 40, 40) is 120
            // away and counts as background, while (30, 30, 30) is 90 away and is taken for a
            // glyph.
            if (std::abs(r - ir) + std::abs(g - ig) + std::abs(b - ib) > kFarFromInk) {
                ++far[0][size_t(r)];
                ++far[1][size_t(g)];
                ++far[2][size_t(b)];
                ++farCount;
            }
        }
    }
    // A box of 200 by 20 pixels has 4000, so at least 200 must be far from the ink. With fewer,
    // the far pixels are stray edges and their median would invent a background that is not there.
    const bool useFar = farCount >= kFarShareAtLeast * count;
    const auto &h = useFar ? far : all;
    const int n = useFar ? farCount : count;
    return QColor(medianOf(h[0], n), medianOf(h[1], n), medianOf(h[2], n));
}

// The most common colour of `box` and its share: a majority vote with three
// candidates (Misra and Gries) finds every colour over a quarter, and a
// second pass counts them.
std::pair<QRgb, double> flattest(const QImage &pixels, const QRect &box)
{
    std::array<QRgb, 3> candidate{};
    std::array<qint64, 3> weight{};
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            // The alpha byte is forced to opaque so that pixels differing only there count as one
            // colour.
            const QRgb p = line[x] | 0xff000000u;
            size_t i = 0;
            while (i < 3 && !(weight[i] > 0 && candidate[i] == p))
                ++i;
            if (i < 3) {
                ++weight[i];
                continue;
            }
            i = 0;
            while (i < 3 && weight[i] > 0)
                ++i;
            if (i < 3) {
                candidate[i] = p;
                weight[i] = 1;
                continue;
            }
            // A fourth colour cancels one vote of each candidate, so a round uses up four pixels
            // of different colours. In 100 pixels there can be at most 25 rounds, so a colour with
            // 30 pixels keeps at least 5 votes and is still a candidate at the end.
            for (auto &w : weight)
                --w;
        }
    }
    // The votes left over are not counts, since cancelling lowered them; the true numbers need
    // this second pass. Candidates whose weight fell to zero are stale and are skipped.
    std::array<qint64, 3> exact{};
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = line[x] | 0xff000000u;
            for (size_t i = 0; i < 3; ++i)
                if (weight[i] > 0 && candidate[i] == p)
                    ++exact[i];
        }
    }
    const auto best = size_t(std::max_element(exact.begin(), exact.end()) - exact.begin());
    const double area = double(box.width()) * box.height();
    return {candidate[best], area > 0 ? exact[best] / area : 0};
}

double areaOf(const QRectF &r)
{
    // An empty intersection may have negative sides, whose product could look like a real area, so
    // it is turned into zero first.
    return r.isEmpty() ? 0 : r.width() * r.height();
}

QString ratioText(double ratio)
{
    return QString::number(ratio, 'f', 2) + QStringLiteral(":1");
}

// The height `text` takes set in `font` at `width`, wrapped at words, with
// the item's line height, and the height of one line.
std::pair<double, double> wrappedHeight(const QQuickItem *item, const QString &text, const QFont &font, double width)
{
    QString shown = text;
    // QTextLayout lays out a single paragraph and does not break at a newline character; the line
    // separator makes it do so.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Mode 1 is Text.FixedHeight, where lineHeight is in pixels. Otherwise it is a factor: 1.2 on
    // a 20 px line gives 24 px.
    const bool fixed = item->property("lineHeightMode").toInt() == 1;
    const double factor = item->property("lineHeight").toDouble();
    double height = 0;
    double one = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        one = fixed ? factor : line.height() * (factor > 0 ? factor : 1);
        height += one;
    }
    layout.endLayout();
    // Without a measured line the font's own height serves, so callers get a usable line height.
    if (one <= 0)
        one = QFontMetricsF(font).height();
    return {height, one};
}

// The free height under `item` in its parent: down to the next sibling
// drawn below it, else to the parent's bottom.
double freeBelow(const QQuickItem *item)
{
    const QQuickItem *parent = item->parentItem();
    if (!parent)
        return 0;
    // An item at y 10, 20 high, in a parent 100 high has 70 px free, or 20 px if a sibling beneath
    // it starts at y 50.
    const double bottom = item->y() + item->height();
    double limit = parent->height();
    for (const QQuickItem *sibling : parent->childItems()) {
        // Siblings that take no visible space do not limit the room.
        if (sibling == item || !sibling->isVisible() || sibling->width() <= 0 || sibling->height() <= 0)
            continue;
        // Only siblings sharing some horizontal extent stand in the way. The half pixel below
        // forgives rounding between an item's bottom and the next one's top.
        const bool across = sibling->x() < item->x() + item->width() && sibling->x() + sibling->width() > item->x();
        if (across && sibling->y() >= bottom - 0.5)
            limit = std::min(limit, sibling->y());
    }
    // Clamped because an item may reach past its parent's bottom.
    return std::max(0.0, limit - bottom);
}

// One audit of one picture. It holds pointers into the live scene and its lists only grow, so an
// instance is meant for a single run() while the scene stands still.
class Audit {
public:
    Audit(QQuickWindow &window, const QImage &picture, bool guestFacing)
        : m_window(window), m_pixels(asPixels(picture)), m_scale(picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1),
          m_guestFacing(guestFacing)
    {
    }

    // Fills the lists and then runs the checks. collect() must finish first, as later steps keep
    // indexes and pointers into its list; markBehind() must precede gatherTexts(), and overlaps()
    // must precede contrast().
    QList<AuditFinding> run()
    {
        const QRectF whole(0, 0, m_window.width(), m_window.height());
        collect(m_window.contentItem(), 1, whole, m_drawn);
        markBehind(areaOf(whole));
        gatherTexts();
        overlaps();
        contrast();
        cutWithRoom();
        blank();
        orphans();
        if (m_guestFacing)
            rawTexts();
        return m_findings;
    }

private:
    // A full-window scrim or page: everything drawn before it is out of the
    // guest's view (dimmed on purpose, or hidden).
    void markBehind(double windowArea)
    {
        size_t last = 0;
        for (size_t i = 0; i < m_drawn.size(); ++i) {
            const Drawn &d = m_drawn[i];
            // In a window of 1024 by 768 a rectangle of full width counts from 730 px of height.
            // Its colour's alpha is multiplied by the opacity it is drawn with, so a transparent
            // full-window rectangle hides nothing.
            if (d.item->inherits("QQuickRectangle") && areaOf(d.rect) >= kFullWindowShare * windowArea
                && d.item->property("color").value<QColor>().alphaF() * d.opacity >= kVeilAlpha)
                last = i;
        }
        // Only the last such layer matters, for it also lies over the earlier ones. The layer
        // itself and what follows stay in view; with none found, last is 0 and nothing is marked.
        for (size_t j = 0; j < last; ++j)
            m_drawn[j].behind = true;
    }

    void gatherTexts()
    {
        for (size_t i = 0; i < m_drawn.size(); ++i) {
            const Drawn &d = m_drawn[i];
            if (d.behind || !isText(d.item))
                continue;
            const QRectF &clip = d.clip;
            // A promotion name is drawn in several colours, so each coloured part becomes its own
            // run and has its contrast measured separately.
            if (auto *name = qobject_cast<PromoNameItem *>(d.item)) {
                for (const PromoNameItem::DrawnRun &r : name->drawnRuns()) {
                    TextRun run{int(i), d.item->mapRectToScene(r.box) & clip, r.text, r.color, name->fontSize(), false};
                    if (!run.rect.isEmpty())
                        m_runs.push_back(run);
                }
                continue;
            }
            TextRun run = runOf(d.item, int(i), clip);
            // Blank, fully clipped and fully transparent texts have nothing to read and would only
            // produce noise in the checks.
            if (!run.rect.isEmpty() && !run.text.trimmed().isEmpty() && run.color.alpha() > 0)
                m_runs.push_back(run);
        }
    }

    // Whether an item hides what lies under it. Texts are excluded because overlaps() compares
    // text runs with each other. A rectangle's colour and opacity are multiplied: 0.5 and 0.5 give
    // 0.25, too faint to cover.
    bool covers(const Drawn &d) const
    {
        if (d.behind || isText(d.item))
            return false;
        if (d.item->inherits("QQuickRectangle"))
            return d.item->property("color").value<QColor>().alphaF() * d.opacity >= kCoverAlpha;
        // Status 1 is Image.Ready; an image still loading or failed paints nothing.
        if (d.item->inherits("QQuickImage"))
            return d.item->property("status").toInt() == 1 && d.opacity >= kCoverAlpha;
        // A corner mask paints only outside its card's rounded corners.
        return qobject_cast<const QQuickPaintedItem *>(d.item) && !qobject_cast<const CornerMask *>(d.item) && d.opacity >= kCoverAlpha;
    }

    // Where a picture is fitted into its box, only the picture covers.
    QRectF coverRect(const Drawn &d) const
    {
        if (!d.item->inherits("QQuickImage"))
            return d.rect;
        // A cropped picture is painted larger than its box, hence the minimum. A picture 100 px
        // wide centred in a box of 200 starts at x 50.
        const double w = std::min(d.item->width(), d.item->property("paintedWidth").toDouble());
        const double h = std::min(d.item->height(), d.item->property("paintedHeight").toDouble());
        const int across = d.item->property("horizontalAlignment").toInt();
        const int down = d.item->property("verticalAlignment").toInt();
        const double x = across & Qt::AlignLeft ? 0 : across & Qt::AlignRight ? d.item->width() - w : (d.item->width() - w) / 2;
        const double y = down & Qt::AlignTop ? 0 : down & Qt::AlignBottom ? d.item->height() - h : (d.item->height() - h) / 2;
        return d.item->mapRectToScene(QRectF(x, y, w, h)) & d.clip;
    }

    // Looks for things drawn over each run, first items and then other texts. A run gets at most
    // one overlap finding, as both loops stop reporting once it is marked covered.
    void overlaps()
    {
        for (TextRun &run : m_runs) {
            const double area = areaOf(run.rect);
            const QQuickItem *text = m_drawn[size_t(run.drawn)].item;
            // Starting after the run's own item is enough, since whatever was drawn earlier lies
            // beneath it.
            for (size_t j = size_t(run.drawn) + 1; j < m_drawn.size() && !run.covered; ++j) {
                const Drawn &over = m_drawn[j];
                if (!covers(over))
                    continue;
                const double shared = areaOf(run.rect & coverRect(over));
                if (shared >= kCoveredShare * area) {
                    run.covered = true;
                    add(QStringLiteral("overlap"), text, run.text, run.rect,
                        QStringLiteral("%1 % covered by %2 (%3)").arg(qRound(100 * shared / area)).arg(labelOf(over.item), pathOf(over.item)));
                }
            }
            for (const TextRun &later : m_runs) {
                // Also skips runs with the same index, so the coloured parts of one promotion name
                // are not held to overlap each other.
                if (later.drawn <= run.drawn || run.covered)
                    continue;
                const double shared = areaOf(run.rect & later.rect);
                // Measured against the smaller of the two texts, so a short text lying across a
                // long one is noticed: areas of 400 and 4000 need just 40 shared. Only the earlier
                // text is marked covered; the later one remains readable and still has its
                // contrast checked.
                if (shared >= kCoveredShare * std::min(area, areaOf(later.rect))) {
                    run.covered = true;
                    add(QStringLiteral("overlap"), text, run.text, run.rect,
                        QStringLiteral("overlaps the text \"%1\" (%2)").arg(later.text, pathOf(m_drawn[size_t(later.drawn)].item)));
                }
            }
        }
    }

    // Compares the colour each text is drawn in with the background sampled from the picture, and
    // reports ratios under the required minimum. Covered runs and disabled controls are left out.
    void contrast()
    {
        for (const TextRun &run : m_runs) {
            // A control that cannot be used owes no contrast (an inactive
            // component, in WCAG's words).
            if (run.covered || !m_drawn[size_t(run.drawn)].item->isEnabled())
                continue;
            const QRect box = pixelBox(run.rect);
            // A box this small holds too few pixels to tell glyphs from background.
            if (box.width() < 2 || box.height() < 4)
                continue;
            const Drawn &d = m_drawn[size_t(run.drawn)];
            const QColor behind = colourBehind(m_pixels, box, run.color.rgb());
            // As drawn: eight bits a channel.
            QColor ink = QColor::fromRgb(run.color.rgb());
            // A half-transparent text shows some of its background, which lowers contrast, so the
            // ink is blended over the sampled colour before the ratio is taken.
            ink.setAlphaF(float(run.color.alphaF() * d.opacity));
            const QColor drawn = blended(behind, ink);
            const double ratio = contrastRatio(drawn, behind);
            const bool key = isKeyText(d.item);
            // A key text at 20 px needs 7, the same text at 28 px falls back to the general
            // minimum.
            const double needed = key && run.pixelSize < kLargeTextPixels ? kKeyContrast : kMinTextContrast;
            // The tiny addition keeps a ratio that equals the limit, up to floating-point error,
            // from being reported.
            if (ratio + 1e-9 >= needed)
                continue;
            add(QStringLiteral("contrast"), d.item, run.text, run.rect,
                QStringLiteral("%1 < %2%3: %4 on %5, %6 px")
                    .arg(ratioText(ratio), ratioText(needed), key ? QStringLiteral(" (key text)") : QString(),
                         drawn.name(), behind.name())
                    .arg(run.pixelSize, 0, 'f', 0));
        }
    }

    // Reports texts that were elided, cut or shrunk although the layout had space for more of
    // them. Promotion names bring their own fitting rules and so take a separate path.
    void cutWithRoom()
    {
        for (const Drawn &d : m_drawn) {
            if (d.behind || d.rect.isEmpty())
                continue;
            if (auto *name = qobject_cast<PromoNameItem *>(d.item))
                promoNameRoom(*name, d);
            else if (d.item->inherits("QQuickText"))
                textRoom(d);
        }
    }

    void textRoom(const Drawn &d)
    {
        QQuickItem *item = d.item;
        const QFont font = item->property("font").value<QFont>();
        const TextRun run = runOf(item, 0, d.clip);
        const bool elided = item->property("truncated").toBool();
        // fontSizeMode 0 is Text.FixedSize, which does not shrink. The half pixel keeps rounding
        // of the fitted size from looking like shrinking.
        const bool shrunk = item->property("fontSizeMode").toInt() != 0 && run.pixelSize + 0.5 < pixelSizeOf(font);
        if ((!elided && !shrunk) || run.text.trimmed().isEmpty())
            return;
        const double padX = item->property("leftPadding").toDouble() + item->property("rightPadding").toDouble();
        const double padY = item->property("topPadding").toDouble() + item->property("bottomPadding").toDouble();
        // Measured at the requested font size, not the shrunken one, because the question is
        // whether the text could have been shown in full.
        const auto [whole, line] = wrappedHeight(item, run.text, font, item->width() - padX);
        const double room = item->height() - padY + freeBelow(item);
        const double shown = item->property("contentHeight").toDouble();
        QString why;
        // Say an elided item is 40 px high with 30 px free below, so room is 70, and shows one 24
        // px line. The whole text at three lines takes 72 and does not fit, but 24 + 24 = 48 does,
        // so the second reason is given.
        if (whole <= room + 0.5)
            why = QStringLiteral("the whole text takes %1 px at %2 px").arg(whole, 0, 'f', 0).arg(pixelSizeOf(font), 0, 'f', 0);
        else if (elided && shown + line <= room + 0.5)
            why = QStringLiteral("another line of %1 px fits").arg(line, 0, 'f', 0);
        if (why.isEmpty())
            return;
        add(QStringLiteral("cut-with-room"), item, run.text, run.rect,
            QStringLiteral("%1, %2 px room: %3").arg(elided ? QStringLiteral("elided") : QStringLiteral("shrunk to %1 px").arg(run.pixelSize, 0, 'f', 0))
                .arg(room, 0, 'f', 0)
                .arg(why));
    }

    // Fits the name again into the same box with the line limit lifted. A cut name is first tried
    // at the size it has; if that fails, or it was only shrunk, a size larger by more than half a
    // pixel must be found for a finding.
    void promoNameRoom(const PromoNameItem &name, const Drawn &d)
    {
        const PromoNameView &view = name.nameView();
        const bool cut = name.cut();
        const bool shrunk = name.fontSize() + 0.5 < view.largest;
        if ((!cut && !shrunk) || view.pieces.empty())
            return;
        const QSizeF box = name.fitBox();
        const double lineHeight = view.style.height.value_or(0);
        const QFont font = fontOf(view.style);
        QString why;
        if (cut && textFits(view.text(), font, name.fontSize(), kAnyLines, box, lineHeight))
            why = QStringLiteral("the whole name fits the box in more lines at %1 px").arg(name.fontSize(), 0, 'f', 0);
        else if (const double larger = fitFontSize(view.text(), font, view.largest, kAnyLines, box, lineHeight); larger > name.fontSize() + 0.5)
            why = QStringLiteral("in more lines it fits at %1 px").arg(larger, 0, 'f', 0);
        if (why.isEmpty())
            return;
        add(QStringLiteral("cut-with-room"), d.item, view.text(), name.mapRectToScene(QRectF(QPointF(), box)) & d.clip,
            QStringLiteral("%1 in its %2 lines, box %3 px high: %4")
                .arg(cut ? QStringLiteral("cut") : QStringLiteral("shrunk to %1 px").arg(name.fontSize(), 0, 'f', 0))
                .arg(view.maxLines)
                .arg(box.height(), 0, 'f', 0)
                .arg(why));
    }

    // The first item in paint order with this name that is in view and not clipped away, or null.
    // The pointer leads into the list of drawn items, so that list must not change while it is
    // held.
    const Drawn *shownNamed(const QString &name) const
    {
        for (const Drawn &d : m_drawn)
            if (!d.behind && d.item->objectName() == name && !d.rect.isEmpty())
                return &d;
        return nullptr;
    }

    void blank()
    {
        const Drawn *panel = shownNamed(QStringLiteral("leftPanel"));
        // The panel is judged only when an order or client card is shown; without them a plain
        // panel is not reported.
        if (!panel || !(shownNamed(QStringLiteral("orderItem")) || shownNamed(QStringLiteral("widgetClient"))))
            return;
        const QRect box = pixelBox(panel->rect);
        if (box.isEmpty())
            return;
        const auto [colour, share] = flattest(m_pixels, box);
        if (share <= kBlankShare)
            return;
        add(QStringLiteral("blank"), panel->item, QString(), panel->rect,
            QStringLiteral("%1 % one colour, %2").arg(qRound(100 * share)).arg(QColor(colour).name()));
    }

    // Finds the topmost dish name, modifier header or modifier in the visible part of the order
    // list. If that is a modifier, a header or half of a split line, the guest sees it without the
    // dish it belongs to.
    void orphans()
    {
        const Drawn *list = shownNamed(QStringLiteral("orderLines"));
        if (!list)
            return;
        const double top = list->rect.top();
        const QQuickItem *first = nullptr;
        QRectF firstRect;
        for (const Drawn &d : m_drawn) {
            const QString &name = d.item->objectName();
            if (d.behind || (name != QLatin1String("productName") && name != QLatin1String("modifiersHeader") && name != QLatin1String("modifierRow")))
                continue;
            const QRectF whole = d.item->mapRectToScene(QRectF(0, 0, d.item->width(), d.item->height()));
            // A row shown at least half is where the guest starts reading.
            if (d.rect.isEmpty() || whole.center().y() < top || !namedAncestor(d.item, QStringLiteral("orderLines")))
                continue;
            if (!first || whole.top() < firstRect.top()) {
                first = d.item;
                firstRect = whole;
            }
        }
        if (!first)
            return;
        QString what;
        if (first->objectName() == QLatin1String("modifierRow"))
            what = QStringLiteral("a modifier without its dish");
        else if (first->objectName() == QLatin1String("modifiersHeader"))
            what = QStringLiteral("the modifiers' header without its dish");
        else if (namedAncestor(first, QStringLiteral("splitHalf")))
            what = QStringLiteral("a split line's half without its dish");
        if (what.isEmpty())
            return;
        QString text = first->property("text").toString();
        // A row without a text of its own is described by its direct child modifierName.
        if (text.isEmpty()) {
            for (const QQuickItem *child : first->childItems())
                if (child->objectName() == QLatin1String("modifierName"))
                    text = child->property("text").toString();
        }
        add(QStringLiteral("orphan"), first, text, firstRect & list->rect, QStringLiteral("the list starts with %1").arg(what));
    }

    // Looks for debugging marks and translation key names shown to the guest. An item yields at
    // most one finding, and a mark takes precedence over a key name.
    void rawTexts()
    {
        static const QStringList marks{QStringLiteral("Exception"), QStringLiteral("displayText["), QStringLiteral("key["),
                                       QStringLiteral("DEBUG")};
        // Built once, on the first call, and kept for later audits.
        static const QStringList keys = [] {
            QStringList names;
            for (AppTranslates key : translates::all())
                names << translates::name(key);
            return names;
        }();
        int last = -1;
        for (const TextRun &run : m_runs) {
            // Runs of one promotion name follow each other with the same index, so remembering the
            // last one is enough to check each name once. The full name is searched, as a mark
            // could be split between two runs.
            if (run.drawn == last)
                continue;
            last = run.drawn;
            const QQuickItem *item = m_drawn[size_t(run.drawn)].item;
            const QString text = qobject_cast<const PromoNameItem *>(item) ? static_cast<const PromoNameItem *>(item)->nameView().text() : run.text;
            QString why;
            for (const QString &mark : marks)
                if (text.contains(mark))
                    why = QStringLiteral("shows \"%1\"").arg(mark);
            // The whole trimmed text must equal a key's name, so an ordinary sentence containing
            // such a word is not reported.
            if (why.isEmpty() && keys.contains(text.trimmed()))
                why = QStringLiteral("shows the translation key's name");
            if (!why.isEmpty())
                add(QStringLiteral("raw-text"), item, text, m_drawn[size_t(run.drawn)].rect, why);
        }
    }

    void add(const QString &kind, const QQuickItem *item, const QString &text, const QRectF &rect, const QString &detail)
    {
        // The rectangle is rounded outwards to whole window units, not picture pixels.
        m_findings << AuditFinding{kind, labelOf(item), pathOf(item), text, rect.toAlignedRect(), detail};
    }

    // A window area in the picture's pixels.
    QRect pixelBox(const QRectF &rect) const
    {
        // At a scale of 2 an area at (10, 20) of 100 by 30 becomes (20, 40) of 200 by 60. Cutting
        // it to the picture matters: the pixel loops index scan lines without checking bounds.
        return QRectF(rect.topLeft() * m_scale, rect.size() * m_scale).toAlignedRect() & m_pixels.rect();
    }

    QQuickWindow &m_window;
    const QImage m_pixels;
    const double m_scale;
    const bool m_guestFacing;
    std::vector<Drawn> m_drawn;
    std::vector<TextRun> m_runs;
    QList<AuditFinding> m_findings;
};

} // namespace

QJsonObject AuditFinding::toJson() const
{
    // The rectangle is written as x, y, width and height, in that order.
    return QJsonObject{{QStringLiteral("kind"), kind},
                       {QStringLiteral("item"), item},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("rect"), QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()}},
                       {QStringLiteral("detail"), detail}};
}

// Tests the bare name first, then the name joined to that of its nearest named ancestor; unnamed
// items in between are passed over. An unnamed item is not a key text.
bool isKeyText(const QQuickItem *item)
{
    const QString &name = item->objectName();
    if (name.isEmpty())
        return false;
    QString parent;
    for (const QQuickItem *up = item->parentItem(); up && parent.isEmpty(); up = up->parentItem())
        parent = up->objectName();
    return kKeyTexts.contains(name) || kKeyTexts.contains(parent + QLatin1Char('/') + name);
}

// The findings hold copied strings and rectangles, no item pointers, so they outlive the scene.
// With guestFacing false only the raw-text check is skipped.
QList<AuditFinding> auditScene(QQuickWindow &window, const QImage &picture, bool guestFacing)
{
    return Audit(window, picture, guestFacing).run();
}

} // namespace gs
