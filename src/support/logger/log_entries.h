#pragma once

#include "log_event.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace gs {

// One entry of the log viewer: a title the viewer makes, an ordinary log
// line, or an HTTP request/response line of the request log taken apart.
struct LogEntry {
    enum class Kind { Title, Text, Request };
    using Json = nlohmann::ordered_json;

    static const QColor kRed;
    static const QColor kYellow;
    static const QColor kWhite;
    static const QColor kBlue;

    Kind kind = Kind::Text;
    QString rawText;
    // "HH:MM:SS" from the line's time stamp; "" without one.
    QString dateText;
    // The line without its time stamp and level label.
    QString displayText;
    bool isOldSession = false;
    // The letter of the "[X]" label ("FATAL" for the fatal label); "" when the line has none.
    QString logLevel;

    // Request lines only.
    QString url;
    std::optional<QString> code;
    std::optional<QString> headers;
    QString data;
    std::optional<Json> headersJson;
    std::optional<Json> dataJson;

    // A status code from 400 to 599.
    bool hasError() const;
    // The time of day in the line's level colour; a line without a label is plain.
    QColor color() const;
    // A request's address: red for a failed call, blue otherwise.
    QColor urlColor() const;
    // Body text: white, dimmed for lines of an earlier run.
    QColor textColor() const;

    static LogEntry title(const QString &text);
    // One stored line, whole.
    static LogEntry fromLine(const QString &line, bool oldSession);
    // Takes a request line's display text apart into url, code, headers and data.
    void parseRequest();
};

// Reads JSON the way the request log prints it: real JSON, or a map in the
// plain "{key: value, …}" form; nothing when neither reads.
std::optional<nlohmann::ordered_json> lenientJson(const QString &text);

// Puts the parts of a failed call's line ("headers[…] [GET …] code[…] data[…]")
// in the order of a response line: address, code, headers, data.
QString reorderBrackets(const QString &text);

// The lines as entries, in the given order.
QList<LogEntry> mapLogs(const QStringList &lines, bool oldSession);

// The whole list the viewer opens with, newest first: the running session's
// history, then (when the log file is on and holds lines) its lines under an
// "Old session logs" title, then the "Logs End" title.
QList<LogEntry> buildLogEntries(const QList<OutputEvent> &history, const QStringList &fileLines, std::optional<int> fileMaxRows,
                                int historyLimit);

// The include/exclude chips and the search field of the viewer.
class LogFilter {
public:
    enum class ChipState { Off, Included, Excluded };

    void tap(const QString &chip);
    void longPress(const QString &chip);
    // The viewer opens with request lines only, unless they are excluded.
    void includeRequestsAtStart();
    void setSearch(const QString &text) { m_search = text.toLower(); }

    ChipState state(const QString &chip) const;
    // Green for an included chip, red for an excluded one, none otherwise.
    static QColor chipColor(ChipState state);
    const QStringList &include() const { return m_include; }
    const QStringList &exclude() const { return m_exclude; }
    const QString &search() const { return m_search; }

    bool accepts(const LogEntry &entry) const;
    QList<LogEntry> apply(const QList<LogEntry> &entries) const;

private:
    QStringList m_include;
    QStringList m_exclude;
    QString m_search;
};

} // namespace gs
