/*
 * Feeds the log viewer's list from a flat set of entries and a filter. open() gathers the session
 * history and the log file into entries and load() stores them; recompute() then lists the indexes
 * of the entries the filter accepts, and data() maps a row through that list. Search and chips
 * change only the filter and recompute, while open entries are remembered by entry index, so they
 * stay open across filtering. Copying and sharing act on a shown row, whereas export writes every
 * entry.
 */
#include "screen_logs_model.h"

#include "../debug/debug_data_model.h"
#include "../debug/desktop_share.h"
#include "../tools/tools_flushbar.h"
#include "../utils/clock.h"
#include "limited_console_output.h"
#include "limited_file_output.h"
#include "logger.h"

#include <QDir>

namespace gs {

ScreenLogsModel::ScreenLogsModel(Links links, QObject *parent) : QAbstractListModel(parent), m_links(std::move(links)) {}

int ScreenLogsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

const LogEntry *ScreenLogsModel::at(int row) const
{
    // An invalid index has row -1 and ends here too, so callers only have to test for null.
    if (row < 0 || row >= m_shown.size())
        return nullptr;
    return &m_all[m_shown[row]];
}

QVariant ScreenLogsModel::data(const QModelIndex &index, int role) const
{
    const LogEntry *entry = at(index.row());
    if (!entry)
        return {};
    const bool expanded = m_expanded.contains(m_shown[index.row()]);
    const bool request = entry->kind == LogEntry::Kind::Request;
    switch (role) {
    case KindRole:
        return request ? QStringLiteral("request") : entry->kind == LogEntry::Kind::Title ? QStringLiteral("title") : QStringLiteral("text");
    case DateTextRole:
        return entry->dateText;
    case DateColorRole:
        return entry->color();
    case HtmlRole: {
        // Cut as plain text before highlighting, so the cut can't fall inside markup: a
        // 5000-character body gives 200 characters folded and 2000 open.
        const QString shown = (request ? entry->url : entry->displayText).left(expanded ? kExpandedLength : kCollapsedLength);
        return highlightHtml(shown, m_filter.search(), true);
    }
    case BodyColorRole:
        return request ? entry->urlColor() : entry->textColor();
    case MaxLinesRole:
        return expanded ? 0 : kCollapsedLines;
    case ExpandedRole:
        return expanded;
    case RawTextRole:
        return entry->rawText;
    case PayloadRole:
        // Built only for an open request; other rows get an invalid QVariant.
        return request && expanded ? QVariant::fromValue(DebugPayloadRef::of(requestPayload(*entry))) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> ScreenLogsModel::roleNames() const
{
    return {{KindRole, "kind"},         {DateTextRole, "dateText"}, {DateColorRole, "dateColor"},
            {HtmlRole, "html"},         {BodyColorRole, "bodyColor"}, {MaxLinesRole, "maxLines"},
            {ExpandedRole, "expanded"}, {RawTextRole, "rawText"},   {PayloadRole, "payload"}};
}

void ScreenLogsModel::open(const QStringList &chips)
{
    QList<OutputEvent> history;
    if (LimitedConsoleOutput *console = m_links.history ? m_links.history() : nullptr)
        history = console->getCash();
    QStringList fileLines;
    std::optional<int> fileMaxRows;
    // A failed file read doesn't stop the viewer: it is logged and the session history is still
    // loaded. That history was copied earlier, so the new error line isn't among the entries.
    try {
        if (LimitedFileOutput *file = m_links.file ? m_links.file() : nullptr) {
            fileLines = file->readLines();
            fileMaxRows = file->maxRows();
        }
    } catch (...) {
        logE(QStringLiteral("ScreenLogs"), errorText(std::current_exception()));
    }
    load(buildLogEntries(history, fileLines, fileMaxRows, LimitedConsoleOutput::kLimit), chips);
}

void ScreenLogsModel::load(QList<LogEntry> entries, const QStringList &chips)
{
    beginResetModel();
    m_all = std::move(entries);
    // Indexes into the old entries mean nothing for the new ones.
    m_expanded.clear();
    m_chips = chips;
    m_filter = LogFilter();
    m_filter.includeRequestsAtStart();
    m_shown.clear();
    endResetModel();
    // Fills the list left empty by the reset above and emits filterChanged, so count and chips are
    // refreshed.
    recompute();
}

QVariantList ScreenLogsModel::chips() const
{
    QVariantList out;
    for (const QString &chip : m_chips)
        out << QVariantMap{{QStringLiteral("text"), chip}, {QStringLiteral("color"), LogFilter::chipColor(m_filter.state(chip))}};
    return out;
}

void ScreenLogsModel::setSearch(const QString &text)
{
    if (text.toLower() == m_filter.search())
        return;
    m_filter.setSearch(text);
    recompute();
}

void ScreenLogsModel::tapChip(const QString &chip)
{
    m_filter.tap(chip);
    recompute();
}

void ScreenLogsModel::longPressChip(const QString &chip)
{
    m_filter.longPress(chip);
    recompute();
}

void ScreenLogsModel::recompute()
{
    beginResetModel();
    m_shown.clear();
    // With entries 0 and 2 accepted out of three, m_shown is {0, 2} and row 1 shows entry 2; the
    // entries' own order is kept.
    for (int i = 0; i < m_all.size(); ++i)
        if (m_filter.accepts(m_all[i]))
            m_shown << i;
    endResetModel();
    Q_EMIT filterChanged();
}

void ScreenLogsModel::toggle(int row)
{
    if (!at(row))
        return;
    const int entry = m_shown[row];
    // remove() returns false when the entry was folded, which is the case that opens it.
    if (!m_expanded.remove(entry))
        m_expanded.insert(entry);
    // No roles are named, so views re-read all of them: the body, line limit, expanded flag and
    // payload can change together.
    Q_EMIT dataChanged(index(row), index(row));
}

void ScreenLogsModel::copy(int row)
{
    if (const LogEntry *entry = at(row))
        DesktopShare::copy(entry->rawText, messageBar());
}

void ScreenLogsModel::share(int row)
{
    if (const LogEntry *entry = at(row))
        DesktopShare::shareText(entry->rawText, QStringLiteral("log.txt"), messageBar());
}

QString ScreenLogsModel::exportText() const
{
    QString out;
    for (const LogEntry &entry : m_all)
        out += entry.rawText + QLatin1Char('\n');
    return out;
}

QString ScreenLogsModel::proposedExportPath() const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock().now().time_since_epoch()).count();
    return QDir(DesktopShare::folder()).filePath(QStringLiteral("logs-%1.txt").arg(ms));
}

bool ScreenLogsModel::saveExport(const QString &path)
{
    ToolsFlushbar *bar = messageBar();
    // A blank path takes the same failure route as a failed write, without trying to write.
    if (path.trimmed().isEmpty() || !DesktopShare::writeText(path, exportText())) {
        logE(QStringLiteral("ScreenLogs"), QStringLiteral("cannot write ") + path);
        if (bar)
            bar->showError(QStringLiteral("Не удалось сохранить файл ") + path);
        return false;
    }
    if (bar)
        bar->showMessage(QString::fromUtf8(kSaved));
    return true;
}

DebugPayload ScreenLogsModel::requestPayload(const LogEntry &entry)
{
    DebugPayload payload(QStringLiteral("Request"));
    if (entry.code)
        payload.put(QStringLiteral("Code"), nlohmann::ordered_json(entry.code->toStdString()));
    // Parsed JSON wins over the text form; with neither there is no Headers field, whereas Body is
    // put even when empty.
    if (entry.headersJson)
        payload.put(QStringLiteral("Headers"), *entry.headersJson);
    else if (entry.headers)
        payload.put(QStringLiteral("Headers"), nlohmann::ordered_json(entry.headers->toStdString()));
    payload.put(QStringLiteral("Body"), entry.dataJson ? *entry.dataJson : nlohmann::ordered_json(entry.data.toStdString()));
    return payload;
}

} // namespace gs
