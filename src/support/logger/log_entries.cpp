/*
 * Turns stored log lines into the viewer's entries and filters them. buildLogEntries joins the
 * session's history with the file's lines and sends both through mapLogs to LogEntry::fromLine,
 * which strips stamp and label and hands request lines to parseRequest. That method cuts out the
 * bracketed parts and reads headers and body with lenientJson. LogFilter later matches lower-case
 * words against the display text of the finished entries.
 */
#include "log_entries.h"

#include "input_limits.h"

#include "../app_error.h"
#include "logger.h"

#include <QMap>

#include <QRegularExpression>

namespace gs {

const QColor LogEntry::kRed = QColor(0xF4, 0x43, 0x36);
const QColor LogEntry::kYellow = QColor(0xFF, 0xEB, 0x3B);
const QColor LogEntry::kWhite = QColor(0xFF, 0xFF, 0xFF);
const QColor LogEntry::kBlue = QColor(0x21, 0x96, 0xF3);

namespace {

std::optional<nlohmann::ordered_json> parseJson(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // A logged body may be a peer's, nested as deep as it chose.
    auto json = parseBoundedJson(bytes);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

// The text between the first "[" and the first "]" of `rest`, which must
// start with `key` + "["; `rest` continues after that "]".
std::optional<QString> takeBracketed(QString &rest, const QString &key)
{
    // A missing key leaves `rest` untouched, so a line without code[…] can still give up its
    // headers on the next call.
    if (!rest.startsWith(key + QLatin1Char('[')))
        return std::nullopt;
    const int open = rest.indexOf(QLatin1Char('['));
    const int close = rest.indexOf(QLatin1Char(']'));
    if (close < open)
        return std::nullopt;
    const QString value = rest.mid(open + 1, close - open - 1);
    rest = rest.mid(close + 1).trimmed();
    return value;
}

} // namespace

bool LogEntry::hasError() const
{
    if (!code)
        return false;
    bool ok = false;
    // The whole trimmed text must be a number: " 404 " counts as an error, "404 Not Found" does
    // not.
    const int value = code->trimmed().toInt(&ok);
    return ok && value >= 400 && value <= 599;
}

QColor LogEntry::color() const
{
    if (logLevel == QLatin1String("E") || logLevel == QLatin1String("FATAL"))
        return kRed;
    if (logLevel == QLatin1String("W"))
        return kYellow;
    return kWhite;
}

QColor LogEntry::urlColor() const
{
    return hasError() ? kRed : kBlue;
}

QColor LogEntry::textColor() const
{
    QColor c = kWhite;
    if (isOldSession)
        c.setAlphaF(0.6f);
    return c;
}

LogEntry LogEntry::title(const QString &text)
{
    LogEntry entry;
    entry.kind = Kind::Title;
    entry.rawText = text;
    entry.displayText = text;
    return entry;
}

LogEntry LogEntry::fromLine(const QString &line, bool oldSession)
{
    // The level is read from the label itself: the stamp may carry
    // milliseconds or microseconds, so no fixed column holds it.
    static const QRegularExpression stamped(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}(?:\.\d+)?)(?: \[([A-Z]|FATAL)\])?\s*(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    LogEntry entry;
    entry.rawText = line;
    entry.isOldSession = oldSession;
    // Lines of one event arrive joined by newlines, so the pattern's dot has to match those too,
    // or a multi-line entry would lose its stamp and level.
    const QRegularExpressionMatch match = stamped.match(line);
    if (match.hasMatch()) {
        // The date and the space after it fill 11 characters; the next 8 are the time, which
        // leaves out any fraction of a second.
        entry.dateText = match.captured(1).mid(11, 8);
        entry.logLevel = match.captured(2);
        entry.displayText = match.hasCaptured(3) ? match.captured(3) : line;
    } else {
        entry.displayText = line;
    }
    const bool request = entry.displayText.startsWith(QLatin1String("Request <=")) || entry.displayText.startsWith(QLatin1String("Request =>"));
    if (request && line.contains(QLatin1String("data"))) {
        // Set before parsing, so a line that parseRequest gives up on early is still a Request,
        // with its remaining fields empty.
        entry.kind = Kind::Request;
        entry.parseRequest();
    }
    return entry;
}

void LogEntry::parseRequest()
{
    try {
        const int open = displayText.indexOf(QLatin1Char('['));
        const int close = displayText.indexOf(QLatin1Char(']'));
        if (open < 0 || close < open)
            return;
        // Starting three characters before the bracket keeps the arrow with the address: "Request
        // => [GET /a]" gives "=> GET /a". The max guards a bracket near the start.
        const int from = std::max(0, open - 3);
        url = displayText.mid(from, close - from).remove(QLatin1Char('['));
        QString rest = displayText.mid(close + 1).trimmed();
        // A failed call prints its headers ahead of the address, which the left-to-right reads
        // below cannot follow, so its parts are reordered first. Without leading headers, only the
        // text before the first bracket is skipped.
        if (rest.startsWith(QLatin1String("ERROR "))) {
            const int at = rest.indexOf(QLatin1String("headers"));
            const int bracket = rest.indexOf(QLatin1Char('['));
            if (at >= 0 && (bracket < 0 || at < bracket))
                rest = reorderBrackets(rest.mid(at));
            else if (bracket >= 0)
                rest = rest.mid(bracket);
        }
        // Skips a leading address so that `rest` begins at the first named part. An unclosed
        // bracket leaves nothing to read.
        if (rest.startsWith(QLatin1Char('['))) {
            const int end = rest.indexOf(QLatin1Char(']'));
            rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
        }
        // Each read consumes `rest` from the left, so the calls must follow the order of the line.
        // Asking for headers first would miss them while `rest` still begins with "code[".
        code = takeBracketed(rest, QStringLiteral("code"));
        headers = takeBracketed(rest, QStringLiteral("headers"));
        if (rest.startsWith(QLatin1String("data["))) {
            const int dataOpen = rest.indexOf(QLatin1Char('['));
            // The last bracket ends the body, because JSON arrays inside it bring their own:
            // data[{"a":[1,2]}] gives {"a":[1,2]}. With no closing bracket, the rest of the line
            // is taken.
            const int dataClose = rest.lastIndexOf(QLatin1Char(']'));
            data = dataClose > dataOpen ? rest.mid(dataOpen + 1, dataClose - dataOpen - 1) : rest.mid(dataOpen + 1);
        }
        data = data.trimmed();
        if (headers)
            headersJson = lenientJson(*headers);
        dataJson = lenientJson(data);
    } catch (...) {
        logger().e(QStringLiteral("ScreenLogs"), errorText(std::current_exception()));
    }
}

std::optional<nlohmann::ordered_json> lenientJson(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    if (auto json = parseJson(text))
        return json;
    // Quotes the plain map form and tries again: {code: 5, msg: ok} becomes {"code": "5", "msg":
    // "ok"}, so values read this way are strings. A nested map such as {a: {b: 1}} gets a quote
    // before its inner brace, fails to parse and gives nothing.
    QString quoted = text;
    quoted.replace(QLatin1String("{"), QLatin1String("{\""));
    quoted.replace(QLatin1String("}"), QLatin1String("\"}"));
    quoted.replace(QLatin1String(": "), QLatin1String("\": \""));
    quoted.replace(QLatin1String(", "), QLatin1String("\", \""));
    return parseJson(quoted);
}

QString reorderBrackets(const QString &text)
{
    // Values are stored with their brackets, so "headers[h] [GET http…] code[500] data[d]" comes
    // out as "[GET http…]code[500]headers[h]data[d]".
    QMap<QString, QString> found;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        const int open = rest.indexOf(QLatin1Char('['));
        if (open < 0)
            break;
        QString key = rest.left(open).trimmed();
        // The body closes the line and may hold brackets of its own.
        const int close = key == QLatin1String("data") ? rest.lastIndexOf(QLatin1Char(']')) : rest.indexOf(QLatin1Char(']'), open);
        // An unclosed part ends the scan; the parts found before it are still returned.
        if (close < open)
            break;
        const QString value = rest.mid(open, close - open + 1);
        if (key.isEmpty() && value.contains(QLatin1String("http")))
            key = QStringLiteral("url");
        // The first part under a key wins; later repeats are ignored.
        if (!found.contains(key))
            found.insert(key, value);
        rest = rest.mid(close + 1).trimmed();
    }
    QString out = found.value(QStringLiteral("url"));
    for (const char *key : {"code", "headers", "data"}) {
        const QString name = QString::fromLatin1(key);
        if (found.contains(name))
            out += name + found.value(name);
    }
    return out;
}

QList<LogEntry> mapLogs(const QStringList &lines, bool oldSession)
{
    QList<LogEntry> out;
    out.reserve(lines.size());
    for (const QString &line : lines)
        out << LogEntry::fromLine(line, oldSession);
    return out;
}

QList<LogEntry> buildLogEntries(const QList<OutputEvent> &history, const QStringList &fileLines, std::optional<int> fileMaxRows,
                                int historyLimit)
{
    // An event's printed lines become one entry, and walking backwards puts the newest first.
    QStringList newestFirst;
    for (auto it = history.crbegin(); it != history.crend(); ++it)
        newestFirst << it->lines.join(QLatin1Char('\n'));
    QList<LogEntry> entries = mapLogs(newestFirst, false);
    if (fileMaxRows && !fileLines.isEmpty()) {
        entries << LogEntry::title(QStringLiteral("Old session logs\nLines count[%1]\nMax Cash Size[%2]").arg(fileLines.size()).arg(*fileMaxRows));
        QStringList fileNewestFirst(fileLines.crbegin(), fileLines.crend());
        entries << mapLogs(fileNewestFirst, true);
    }
    // The count is taken before this title is added but includes the "Old session logs" title: 3
    // events and 2 file lines give 6.
    entries << LogEntry::title(QStringLiteral("Logs End\nLines count[%1]\nMax Cash Size[%2]").arg(entries.size()).arg(historyLimit));
    return entries;
}

// A chip sits in one list at most: a tap switches off an included or excluded chip, and includes
// one that was off.
void LogFilter::tap(const QString &chip)
{
    const QString text = chip.toLower();
    if (m_include.removeAll(text) > 0)
        return;
    if (m_exclude.removeAll(text) > 0)
        return;
    m_include << text;
}

void LogFilter::longPress(const QString &chip)
{
    const QString text = chip.toLower();
    // The sum makes both removals run, where || could skip the second.
    if (m_include.removeAll(text) + m_exclude.removeAll(text) > 0)
        return;
    m_exclude << text;
}

void LogFilter::includeRequestsAtStart()
{
    // Lower case, like the other stored words, since accepts() compares them with lower-cased
    // text.
    const QString request = QStringLiteral("request");
    if (!m_exclude.contains(request) && !m_include.contains(request))
        m_include << request;
}

LogFilter::ChipState LogFilter::state(const QString &chip) const
{
    const QString text = chip.toLower();
    if (m_include.contains(text))
        return ChipState::Included;
    if (m_exclude.contains(text))
        return ChipState::Excluded;
    return ChipState::Off;
}

QColor LogFilter::chipColor(ChipState state)
{
    switch (state) {
    case ChipState::Included:
        return QColor(0x4C, 0xAF, 0x50);
    case ChipState::Excluded:
        return LogEntry::kRed;
    case ChipState::Off:
        break;
    }
    return QColor(Qt::transparent);
}

bool LogFilter::accepts(const LogEntry &entry) const
{
    const QString text = entry.displayText.toLower();
    const auto contained = [&text](const QString &f) { return text.contains(f); };
    // One matching include is enough, and an empty list lets everything through; a matching
    // exclude then overrides it. Titles are not exempt: with only "request" included, the "Logs
    // End" row disappears too.
    if (!m_include.isEmpty() && std::none_of(m_include.begin(), m_include.end(), contained))
        return false;
    if (std::any_of(m_exclude.begin(), m_exclude.end(), contained))
        return false;
    return m_search.isEmpty() || text.contains(m_search);
}

QList<LogEntry> LogFilter::apply(const QList<LogEntry> &entries) const
{
    QList<LogEntry> out;
    for (const LogEntry &e : entries)
        if (accepts(e))
            out << e;
    return out;
}

} // namespace gs
