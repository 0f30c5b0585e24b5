/*
 * Turns a debug payload into nested maps of ready-made HTML, colours and paths that a view can
 * draw as a tree. The model keeps the payload, the lower-cased search and the set of open paths;
 * changing one of these rebuilds the whole tree and emits changed. Building is recursive and
 * creates children only for lists that are open. Matches are marked in the text, or on the row
 * when the name does not show them.
 */
#include "debug_data_model.h"

namespace gs {

// A fourth number is the alpha out of 255: 77 is about 30 %, 138 about 54 %, 204 is 80 % and 31
// about 12 %.
const QColor DebugColors::kHighlight = QColor(0xC6, 0x28, 0x28);
const QColor DebugColors::kMatchRow = QColor(0xF4, 0x43, 0x36, 77);
const QColor DebugColors::kWhite = QColor(0xFF, 0xFF, 0xFF);
const QColor DebugColors::kValue = QColor(0xFF, 0xFF, 0xFF, 138);
const QColor DebugColors::kList = QColor(0xFF, 0xEB, 0x3B, 204);
// Red at 80 % would fall below a readable contrast on black; the full red reads.
const QColor DebugColors::kMatchedByValue = QColor(0xF4, 0x43, 0x36);
const QColor DebugColors::kFrame = QColor(0xFF, 0xFF, 0xFF, 31);

namespace {

// Rich text folds blanks and line breaks; the texts shown keep theirs
// ("name  [ 3 ]", a log entry's lines).
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    QChar before;
    // One pass over the source text, so the "&" of an entity just added is not escaped again. Of
    // two blanks in a row the first stays plain and the second becomes the non-breaking one.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("<br>");
        else if (c == QLatin1Char(' ') && before == QLatin1Char(' '))
            out += QStringLiteral("&nbsp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else
            out += c;
        before = c;
    }
    return out;
}

} // namespace

QString highlightHtml(const QString &text, const QString &search, bool bold)
{
    // An empty search would be found at every position without moving forward, and the loop below
    // would not end.
    if (search.isEmpty())
        return escaped(text);
    const QString open = QStringLiteral("<span style=\"background-color:%1;\">%2").arg(DebugColors::kHighlight.name(), bold ? QStringLiteral("<b>") : QString());
    const QString close = bold ? QStringLiteral("</b></span>") : QStringLiteral("</span>");
    QString out;
    int from = 0;
    while (true) {
        const int at = text.indexOf(search, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // Matching runs on the raw text and escaping comes after, so searching "amp" does not hit
        // the entity for "&". The marked piece is cut from the text, not from the search, and so
        // keeps its own case.
        out += escaped(text.mid(from, at - from)) + open + escaped(text.mid(at, search.size())) + close;
        // Continuing behind the match keeps matches from overlapping: "aa" in "aaa" marks the
        // first two letters and leaves the last plain.
        from = at + int(search.size());
    }
    return out + escaped(text.mid(from));
}

namespace {

QVariantMap node(const QString &kind, const QString &html, const QColor &color, const QColor &background, const QString &path)
{
    return QVariantMap{{QStringLiteral("kind"), kind},
                       {QStringLiteral("html"), html},
                       {QStringLiteral("color"), color},
                       {QStringLiteral("background"), background.isValid() ? background : QColor(Qt::transparent)},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("open"), false},
                       {QStringLiteral("children"), QVariantList()}};
}

bool holds(const QString &text, const QString &search)
{
    // Only the text is lowered here, so the search must already be lower case, as setSearch makes
    // it.
    return !search.isEmpty() && text.toLower().contains(search);
}

QVariantMap valueNode(const DebugValue &value, const QString &search, const QSet<QString> &open, const QString &path)
{
    if (value.kind() == DebugValue::Kind::Simple) {
        const QString text = value.name() + QStringLiteral(": ") + value.value();
        return node(QStringLiteral("simple"), highlightHtml(text, search), DebugColors::kValue, {}, path);
    }
    const bool byName = holds(value.name(), search);
    // A name that matches is highlighted itself; otherwise the row is tinted, which points to a
    // match inside a list that may still be closed.
    const bool byChild = !search.isEmpty() && !byName && value.containsText(search);
    QVariantMap n = node(QStringLiteral("list"), highlightHtml(value.name(), byName ? search : QString()), DebugColors::kList,
                         byChild ? DebugColors::kMatchRow : QColor(), path);
    // A closed list keeps the empty children from node(), so its contents are not built until it
    // is opened.
    if (open.contains(path)) {
        n[QStringLiteral("open")] = true;
        QVariantList children;
        int i = 0;
        // Paths are positions joined by slashes: "0/2/1" is child 1 of value 2 of item 0.
        for (const DebugValue &child : value.children())
            children << valueNode(child, search, open, path + QLatin1Char('/') + QString::number(i++));
        n[QStringLiteral("children")] = children;
    }
    return n;
}

} // namespace

QVariantList DebugDataModel::build(const DebugPayload &payload, const QString &search, const QSet<QString> &open)
{
    QVariantList out;
    int i = 0;
    for (const DebugItem &item : payload.getItems()) {
        const QString path = QString::number(i++);
        const bool byName = holds(item.name(), search);
        // A matching item gets a tinted row in either case; its title turns red only when the name
        // does not hold the search.
        const bool matches = !search.isEmpty() && item.containsText(search);
        QVariantMap n = node(QStringLiteral("item"), highlightHtml(item.name(), byName ? search : QString()),
                             matches && !byName ? DebugColors::kMatchedByValue : DebugColors::kWhite,
                             matches ? DebugColors::kMatchRow : QColor(), path);
        // Top-level items are open whatever the set of open paths says.
        n[QStringLiteral("open")] = true;
        QVariantList values;
        int j = 0;
        for (const DebugValue &value : item.values())
            values << valueNode(value, search, open, path + QLatin1Char('/') + QString::number(j++));
        n[QStringLiteral("children")] = values;
        // An item without a name shows only its values.
        n[QStringLiteral("titled")] = !item.name().isEmpty();
        out << n;
    }
    return out;
}

void DebugDataModel::setPayload(const DebugPayloadRef &payload)
{
    m_payload = payload;
    // Paths are positions, so an old "0/2" would open an unrelated value in the new payload. The
    // search is kept.
    m_open.clear();
    rebuild();
}

void DebugDataModel::setSearch(const QString &text)
{
    const QString lower = text.toLower();
    // Compared after lowering, so a change of case alone does not rebuild.
    if (lower == m_search)
        return;
    m_search = lower;
    rebuild();
}

void DebugDataModel::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The tree does not depend on this flag, so it is announced without a rebuild.
    Q_EMIT changed();
}

void DebugDataModel::toggle(const QString &path)
{
    // remove() returns false when the path was not in the set, which means it was closed. Paths
    // below a closed list stay in the set, so reopening it shows them open again.
    if (!m_open.remove(path))
        m_open.insert(path);
    rebuild();
}

void DebugDataModel::rebuild()
{
    // With no payload the tree is empty, and changed is still emitted so that a view drops the old
    // rows.
    m_items = m_payload.payload ? build(*m_payload.payload, m_search, m_open) : QVariantList();
    Q_EMIT changed();
}

} // namespace gs
