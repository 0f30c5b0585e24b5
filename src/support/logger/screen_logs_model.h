#pragma once

#include "log_entries.h"

#include <QAbstractListModel>
#include <QSet>
#include <QVariantList>
#include <functional>

namespace gs {

class DebugPayload;
class LimitedConsoleOutput;
class LimitedFileOutput;
class ToolsFlushbar;

// The log viewer's list (ScreenLogs): every entry of the running session's
// history and of the log file's earlier runs, filtered by the chips and the
// search, each row ready to draw (time of day and body in their colours,
// the body cut and its search hits highlighted). Entries open and fold with
// a tap; an open request entry brings its code, headers and body as a
// payload for the debug data panel.
class ScreenLogsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QVariantList chips READ chips NOTIFY filterChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filterChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY filterChanged)
    // The list itself, typed for the views' list (whose compiled binding
    // would not take this class, which the QML tooling does not see).
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        DateTextRole,
        DateColorRole,
        HtmlRole,
        BodyColorRole,
        MaxLinesRole,
        ExpandedRole,
        RawTextRole,
        PayloadRole,
    };

    static constexpr int kCollapsedLength = 200;
    static constexpr int kExpandedLength = 2000;
    static constexpr int kCollapsedLines = 6;
    static constexpr auto kSaved = "Saved";
    static constexpr auto kExportTitle = "Please select an output file:";

    // Where the entries come from and where the notification line is; each
    // asked when used, none of them needed (nothing to read, nothing said).
    struct Links {
        // The running session's history.
        std::function<LimitedConsoleOutput *()> history{};
        // The log file, while file logging is on.
        std::function<LimitedFileOutput *()> file{};
        std::function<ToolsFlushbar *()> messageBar{};
    };

    explicit ScreenLogsModel(Links links, QObject *parent = nullptr);
    void setLinks(Links links) { m_links = std::move(links); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Reads the running session's history and, when file logging is on, the
    // log file; shows request lines first (see LogFilter).
    Q_INVOKABLE void open(const QStringList &chips);
    // The same with given entries (pictures and tests).
    void load(QList<LogEntry> entries, const QStringList &chips);

    QAbstractItemModel *rows() { return this; }
    QVariantList chips() const;
    QString search() const { return m_filter.search(); }
    void setSearch(const QString &text);
    Q_INVOKABLE void tapChip(const QString &chip);
    Q_INVOKABLE void longPressChip(const QString &chip);

    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void copy(int row);
    Q_INVOKABLE void share(int row);

    // Every entry's raw line (whatever the filters), each ending with a line feed.
    Q_INVOKABLE QString exportText() const;
    // "logs-<milliseconds since the epoch>.txt", in the documents folder.
    Q_INVOKABLE QString proposedExportPath() const;
    Q_INVOKABLE QString exportTitle() const { return QString::fromUtf8(kExportTitle); }
    // Writes the export to `path` and says "Saved"; false (and an error
    // notification) when it cannot.
    Q_INVOKABLE bool saveExport(const QString &path);

    const QList<LogEntry> &entries() const { return m_all; }
    // What the debug data panel shows for an open request entry: "Code"
    // (when set), "Headers" (JSON, else the text; when either is there) and
    // "Body" (JSON, else the text).
    static DebugPayload requestPayload(const LogEntry &entry);

Q_SIGNALS:
    void filterChanged();

private:
    ToolsFlushbar *messageBar() const { return m_links.messageBar ? m_links.messageBar() : nullptr; }

    Links m_links;
    void recompute();
    const LogEntry *at(int row) const;

    QList<LogEntry> m_all;
    QList<int> m_shown;
    QSet<int> m_expanded;
    QStringList m_chips;
    LogFilter m_filter;
};

} // namespace gs
