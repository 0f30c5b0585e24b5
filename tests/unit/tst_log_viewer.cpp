// The log viewer's reading of log lines: request lines taken apart, levels,
// colours, the chips and the search, and the list it opens with.
#include "test_support.h"

#include "logger/log_entries.h"

using namespace gs;

// QVariant must know this type before addColumn and QFETCH can carry it through the openingList
// table. The macro has to stand at global scope, so it can't move into the namespace below.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Carries six fraction digits on purpose: the rows built on it expect a dateText of just
// "12:30:00", so the fraction has to be dropped.
const QString kStamp = QStringLiteral("2024-05-01 12:30:00.123456");

QString jsonOrNone(const std::optional<nlohmann::ordered_json> &json)
{
    return json ? QString::fromStdString(json->dump()) : QStringLiteral("<none>");
}

// Lets rows name the kind as a word, so a mismatch prints readably. A value outside the three
// cases gives an empty string, which matches no row.
QString kindName(LogEntry::Kind kind)
{
    switch (kind) {
    case LogEntry::Kind::Title:
        return QStringLiteral("title");
    case LogEntry::Kind::Text:
        return QStringLiteral("text");
    case LogEntry::Kind::Request:
        return QStringLiteral("request");
    }
    return {};
}

// Wraps a line that is already printed in the form the history holds. The origin event stays
// default, so a test using this can only rely on the text in the lines list.
OutputEvent printed(const QString &line)
{
    return OutputEvent{LogEvent{}, QStringList{line}};
}

// Keeps the order of the entries, so one comparison in openingList checks content, order and
// length together.
QStringList displayTexts(const QList<LogEntry> &entries)
{
    QStringList out;
    for (const LogEntry &e : entries)
        out << e.displayText;
    return out;
}

} // namespace

// Table-driven checks: Qt Test runs each "_data" slot first and then calls the slot of the same
// name once per row. The line tests go through LogEntry::fromLine, the list test through
// buildLogEntries, and the chip tests drive a LogFilter, so none of them needs a window.
class TstLogViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QColor>("color");

        // Serves both as the message and as the expected display text: a request line loses its
        // stamp and level label but is otherwise shown unchanged.
        const QString request = QStringLiteral(R"(Request => [POST http://h/api/v1/x] headers[{"Content-Type":"application/json"}] data[{"a":1}])");
        QTest::newRow("request line") << kStamp + QStringLiteral(" [I] ") + request << "request" << "12:30:00" << "I" << request << LogEntry::kWhite;
        QTest::newRow("short info line is not an error")
            << kStamp + QStringLiteral(" [I] init done") << "text" << "12:30:00" << "I" << "init done" << LogEntry::kWhite;
        // The fraction may have three digits or six; both are cut to whole seconds. Only the first
        // bracket after the stamp is the level, so "[ServiceRabbit.onError]" stays in the text,
        // and the word "Error" in it doesn't turn the yellow of W into red.
        QTest::newRow("warning, millisecond stamp")
            << QStringLiteral("2024-05-01 09:05:07.120 [W] [ServiceRabbit.onError] slow") << "text" << "09:05:07" << "W"
            << "[ServiceRabbit.onError] slow" << LogEntry::kYellow;
        QTest::newRow("warning, microsecond stamp")
            << QStringLiteral("2024-05-01 23:59:58.000001 [W] wait") << "text" << "23:59:58" << "W" << "wait" << LogEntry::kYellow;
        QTest::newRow("error") << kStamp + QStringLiteral(" [E] [A.b] failed  ERROR: boom") << "text" << "12:30:00" << "E"
                               << "[A.b] failed  ERROR: boom" << LogEntry::kRed;
        QTest::newRow("fatal") << kStamp + QStringLiteral(" [FATAL] gone") << "text" << "12:30:00" << "FATAL" << "gone" << LogEntry::kRed;
        // A stamp alone still yields the date. The "[E]" further along isn't in the label's place,
        // so the level stays empty and the colour white.
        QTest::newRow("stamp without label is plain")
            << QStringLiteral("2024-05-01 12:30:00 hello [E] there") << "text" << "12:30:00" << "" << "hello [E] there" << LogEntry::kWhite;
        // Without a stamp in front nothing is taken off: "[E]" remains part of the text and sets
        // neither level nor colour.
        QTest::newRow("no stamp is plain") << QStringLiteral("[E] no time") << "text" << "" << "" << "[E] no time" << LogEntry::kWhite;
        QTest::newRow("empty") << QString() << "text" << "" << "" << "" << LogEntry::kWhite;
        // Starting with "Request =>" is not enough. This line has a URL and headers but no data
        // part, so it is treated as ordinary text.
        QTest::newRow("request without data is text")
            << kStamp + QStringLiteral(" [I] Request => [GET http://h/] headers[{}]") << "text" << "12:30:00" << "I"
            << "Request => [GET http://h/] headers[{}]" << LogEntry::kWhite;
        // The line break belongs to the message, so the part after it must neither be lost nor
        // hide the level from the parser.
        QTest::newRow("multi-line message stays whole")
            << kStamp + QStringLiteral(" [E] Unhandled error: x\n#0 frame") << "text" << "12:30:00" << "E" << "Unhandled error: x\n#0 frame"
            << LogEntry::kRed;
    }

    void lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, kind);
        QFETCH(QString, date);
        QFETCH(QString, level);
        QFETCH(QString, display);
        QFETCH(QColor, color);
        const LogEntry entry = LogEntry::fromLine(line, false);
        QCOMPARE(kindName(entry.kind), kind);
        // rawText keeps the whole input, stamp and label included, while displayText holds just
        // the message.
        QCOMPARE(entry.rawText, line);
        QCOMPARE(entry.dateText, date);
        QCOMPARE(entry.logLevel, level);
        QCOMPARE(entry.displayText, display);
        QCOMPARE(entry.color(), color);
    }

    void requests_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("headersJson");
        QTest::addColumn<QString>("dataJson");
        QTest::addColumn<bool>("hasError");

        // The url column also holds the arrow and the method, without the brackets around them.
        // The "%20" must come through undecoded.
        QTest::newRow("request") << QStringLiteral(R"(Request => [POST http://h/api/v1/x?a=%20] headers[{"Content-Type":"application/json"}] data[{"a":[1,2]}])")
                                 << "=> POST http://h/api/v1/x?a=%20" << "<none>" << R"({"Content-Type":"application/json"})" << R"({"a":[1,2]})"
                                 << R"({"Content-Type":"application/json"})" << R"({"a":[1,2]})" << false;
        QTest::newRow("response 404")
            << QStringLiteral(R"(Request <= [GET http://h/api/v1/payload/77] code[404] headers[{"content-type":"application/json"}] data[{"detail":"Not found"}])")
            << "<= GET http://h/api/v1/payload/77" << "404" << R"({"content-type":"application/json"})" << R"({"detail":"Not found"})"
            << R"({"content-type":"application/json"})" << R"({"detail":"Not found"})" << true;
        // The body itself begins and ends with brackets, so only the outer pair of data[...] may
        // be removed. Stopping at the first "]" would cut a body with nested arrays short.
        QTest::newRow("response with array body")
            << QStringLiteral(R"(Request <= [GET http://h/list] code[200] headers[{}] data[[{"id":1},{"id":2}]])") << "<= GET http://h/list"
            << "200" << "{}" << R"([{"id":1},{"id":2}])" << "{}" << R"([{"id":1},{"id":2}])" << false;
        // The message names the method and URL a second time after the headers. The headers must
        // end before that repeat, and the code and body are still found behind it.
        QTest::newRow("failed call with a response")
            << QStringLiteral(R"(Request <= [PUT http://h/t/1/connect] ERROR 401 headers[{"Authorization":"Bearer ***"}] [PUT http://h/t/1/connect] code[401] data[{"error":"expired"}])")
            << "<= PUT http://h/t/1/connect" << "401" << R"({"Authorization":"Bearer ***"})" << R"({"error":"expired"})"
            << R"({"Authorization":"Bearer ***"})" << R"({"error":"expired"})" << true;
        QTest::newRow("failed call, array body")
            << QStringLiteral(R"(Request <= [GET http://h/x] ERROR 500 headers[{}] [GET http://h/x] code[500] data[[1,[2]]])") << "<= GET http://h/x"
            << "500" << "{}" << "[1,[2]]" << "{}" << "[1,[2]]" << true;
        // Text such as {Accept: application/json, X-Id: 7} is not JSON, yet it is split into keys
        // and values. Each value becomes a string, so 7 turns into "7", while the headers and data
        // fields keep the text as logged.
        QTest::newRow("map in the plain form") << QStringLiteral("Request => [POST http://h/token] headers[{Accept: application/json, X-Id: 7}] data[{grant_type: password, client_id: cli}]")
                                               << "=> POST http://h/token" << "<none>" << "{Accept: application/json, X-Id: 7}"
                                               << "{grant_type: password, client_id: cli}" << R"({"Accept":"application/json","X-Id":"7"})"
                                               << R"({"grant_type":"password","client_id":"cli"})" << false;
        QTest::newRow("no body") << QStringLiteral("Request => [GET http://h/] headers[{}] data[null]") << "=> GET http://h/" << "<none>" << "{}"
                                 << "null" << "{}" << "null" << false;
        // A body that can't be parsed stays available as text. The error mark doesn't depend on
        // it, since code 502 alone is enough.
        QTest::newRow("body neither JSON nor a map")
            << QStringLiteral("Request <= [GET http://h/] code[502] headers[{}] data[<html>bad gateway</html>]") << "<= GET http://h/" << "502"
            << "{}" << "<html>bad gateway</html>" << "{}" << "<none>" << true;
        // With no code[...] in the line there is no status to judge, so hasError is false here and
        // the URL keeps its blue. The exception text ends up in neither headers nor data.
        QTest::newRow("exception without a response")
            << QStringLiteral("Request <= [GET http://h/] headers[{}] Exception [HttpFailure] [Connection refused, data lost]") << "<= GET http://h/"
            << "<none>" << "{}" << "" << "{}" << "<none>" << false;
        // The malformed rows must still come out as requests, with whatever can't be read left
        // empty or unset, instead of falling back to plain text.
        QTest::newRow("malformed: no brackets") << QStringLiteral("Request => data") << "" << "<none>" << "<none>" << "" << "<none>" << "<none>" << false;
        QTest::newRow("malformed: unclosed") << QStringLiteral("Request => [GET http://h/ data[") << "" << "<none>" << "<none>" << "" << "<none>"
                                             << "<none>" << false;
        // The code is stored as text, so "abc" is kept as it stands. It isn't a number, and the
        // entry therefore doesn't count as an error.
        QTest::newRow("malformed: code not a number") << QStringLiteral("Request <= [GET http://h/] code[abc] data[]") << "<= GET http://h/"
                                                      << "abc" << "<none>" << "" << "<none>" << "<none>" << false;
    }

    void requests()
    {
        QFETCH(QString, display);
        QFETCH(QString, url);
        QFETCH(QString, code);
        QFETCH(QString, headers);
        QFETCH(QString, data);
        QFETCH(QString, headersJson);
        QFETCH(QString, dataJson);
        QFETCH(bool, hasError);
        // Has to exist before the line is parsed, because the last check of this test searches
        // what was logged in the meantime.
        test::Fixture f;
        const LogEntry entry = LogEntry::fromLine(kStamp + QStringLiteral(" [I] ") + display, false);
        QCOMPARE(kindName(entry.kind), QStringLiteral("request"));
        QCOMPARE(entry.url, url);
        QCOMPARE(entry.code.value_or(QStringLiteral("<none>")), code);
        QCOMPARE(entry.headers.value_or(QStringLiteral("<none>")), headers);
        QCOMPARE(entry.data, data);
        QCOMPARE(jsonOrNone(entry.headersJson), headersJson);
        QCOMPARE(jsonOrNone(entry.dataJson), dataJson);
        QCOMPARE(entry.hasError(), hasError);
        QCOMPARE(entry.urlColor(), hasError ? LogEntry::kRed : LogEntry::kBlue);
        // Parsing must not log anything mentioning ScreenLogs, and this holds for the malformed
        // rows as well.
        QVERIFY(!f.logged(QStringLiteral("ScreenLogs")));
    }

    void oldSessionTextIsDimmed()
    {
        QCOMPARE(LogEntry::fromLine(QStringLiteral("x"), false).textColor(), LogEntry::kWhite);
        const QColor dimmed = LogEntry::fromLine(QStringLiteral("x"), true).textColor();
        // rgb() leaves out the alpha, so this proves the hue is unchanged; the dimming is in the
        // alpha alone, where 153 of 255 is 60 percent.
        QCOMPARE(dimmed.rgb(), LogEntry::kWhite.rgb());
        QCOMPARE(dimmed.alpha(), 153);
    }

    void openingList_data()
    {
        QTest::addColumn<QStringList>("fileLines");
        QTest::addColumn<std::optional<int>>("fileMaxRows");
        QTest::addColumn<QStringList>("expected");
        // The closing title for the rows in which no file lines are shown: two history lines, and
        // the limit of 1000 that openingList passes in.
        const QString end3 = QStringLiteral("Logs End\nLines count[2]\nMax Cash Size[1000]");
        // Without fileMaxRows the file lines are ignored even when there are some: "f1" doesn't
        // appear. An empty file with a limit set gives the same list, with no old session title.
        QTest::newRow("no file logging") << QStringList{QStringLiteral("f1")} << std::optional<int>()
                                         << QStringList{QStringLiteral("two"), QStringLiteral("one"), end3};
        QTest::newRow("file logging, empty file") << QStringList{} << std::optional<int>(500)
                                                  << QStringList{QStringLiteral("two"), QStringLiteral("one"), end3};
        // Both parts run newest first. The old session title counts the two file lines, but the
        // closing title counts everything above it: 2 history lines, 1 title and 2 file lines make
        // 5.
        QTest::newRow("file logging")
            << QStringList{QStringLiteral("f1"), QStringLiteral("f2")} << std::optional<int>(500)
            << QStringList{QStringLiteral("two"), QStringLiteral("one"), QStringLiteral("Old session logs\nLines count[2]\nMax Cash Size[500]"),
                           QStringLiteral("f2"), QStringLiteral("f1"), QStringLiteral("Logs End\nLines count[5]\nMax Cash Size[1000]")};
    }

    void openingList()
    {
        QFETCH(QStringList, fileLines);
        QFETCH(std::optional<int>, fileMaxRows);
        QFETCH(QStringList, expected);
        const QList<OutputEvent> history{printed(kStamp + QStringLiteral(" [I] one")), printed(kStamp + QStringLiteral(" [I] two"))};
        const QList<LogEntry> entries = buildLogEntries(history, fileLines, fileMaxRows, 1000);
        QCOMPARE(displayTexts(entries), expected);
        QVERIFY(!entries.first().isOldSession);
        QCOMPARE(kindName(entries.last().kind), QStringLiteral("title"));
        // Only the full list is longer than three entries. In it, index 2 is the old session title
        // and index 3 is "f2", the first line taken from the file.
        if (entries.size() > 3)
            QVERIFY(entries[3].isOldSession);
    }

    void filters_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("chipStates");
        // Chips: "Request", "ToolsStorage", "" (tap: +, long press: -). States in that order.
        QTest::newRow("opens with requests only") << QStringList{} << QStringList{QStringLiteral("req"), QStringLiteral("req-store")} << "I--";
        QTest::newRow("tap Request off shows all") << QStringList{QStringLiteral("+Request")}
                                                   << QStringList{QStringLiteral("req"), QStringLiteral("store"), QStringLiteral("plain"), QStringLiteral("req-store")}
                                                   << "---";
        QTest::newRow("long press ToolsStorage hides its lines")
            << QStringList{QStringLiteral("+Request"), QStringLiteral("-ToolsStorage")} << QStringList{QStringLiteral("req"), QStringLiteral("plain")}
            << "-E-";
        QTest::newRow("long press an included chip clears it") << QStringList{QStringLiteral("-Request")}
                                                               << QStringList{QStringLiteral("req"), QStringLiteral("store"), QStringLiteral("plain"), QStringLiteral("req-store")}
                                                               << "---";
        QTest::newRow("tap an excluded chip clears it")
            << QStringList{QStringLiteral("+Request"), QStringLiteral("-ToolsStorage"), QStringLiteral("+ToolsStorage")}
            << QStringList{QStringLiteral("req"), QStringLiteral("store"), QStringLiteral("plain"), QStringLiteral("req-store")} << "---";
        // Exclusion wins over inclusion: Request is still included, yet the request lines
        // disappear with the others.
        QTest::newRow("empty chip long pressed excludes everything") << QStringList{QStringLiteral("-")} << QStringList{} << "I-E";
        // Request is tapped off first, since otherwise the inclusion would already have removed
        // "store" before the search could find it.
        QTest::newRow("search narrows, case-insensitive")
            << QStringList{QStringLiteral("+Request"), QStringLiteral("?TOOLS")} << QStringList{QStringLiteral("store"), QStringLiteral("req-store")}
            << "---";
    }

    void filters()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, shown);
        QFETCH(QString, chipStates);
        // The order matters, as apply() is expected to keep it. The fourth line contains both chip
        // texts, which shows that a chip matches anywhere in the message and not just at its
        // start.
        const QList<LogEntry> entries{
            LogEntry::fromLine(kStamp + QStringLiteral(" [I] Request => [GET http://h/] headers[{}] data[req]"), false),
            LogEntry::fromLine(kStamp + QStringLiteral(" [I] ToolsStorage putString key[store]"), false),
            LogEntry::fromLine(kStamp + QStringLiteral(" [I] plain"), false),
            LogEntry::fromLine(kStamp + QStringLiteral(" [I] ToolsStorage Request => req-store"), false),
        };
        LogFilter filter;
        // Runs before the actions, so Request begins as included; that is why "+Request" in the
        // table switches it off.
        filter.includeRequestsAtStart();
        for (const QString &action : actions) {
            const QString chip = action.mid(1);
            if (action.startsWith(QLatin1Char('+')))
                filter.tap(chip);
            else if (action.startsWith(QLatin1Char('-')))
                filter.longPress(chip);
            else
                filter.setSearch(chip);
        }
        QStringList markers;
        for (const LogEntry &e : filter.apply(entries)) {
            const QString text = e.displayText;
            // "req-store" must be tested first, because that line also contains "store" and would
            // otherwise be reported under the wrong marker.
            markers << (text.contains(QLatin1String("req-store")) ? QStringLiteral("req-store")
                        : text.contains(QLatin1String("data[req]")) ? QStringLiteral("req")
                        : text.contains(QLatin1String("store"))     ? QStringLiteral("store")
                                                                    : QStringLiteral("plain"));
        }
        QCOMPARE(markers, shown);
        QString states;
        for (const char *chip : {"Request", "ToolsStorage", ""}) {
            const auto state = filter.state(QString::fromLatin1(chip));
            states += state == LogFilter::ChipState::Included ? QLatin1Char('I') : state == LogFilter::ChipState::Excluded ? QLatin1Char('E') : QLatin1Char('-');
        }
        QCOMPARE(states, chipStates);
    }

    void chipColours()
    {
        QCOMPARE(LogFilter::chipColor(LogFilter::ChipState::Included), QColor(0x4C, 0xAF, 0x50));
        QCOMPARE(LogFilter::chipColor(LogFilter::ChipState::Excluded), LogEntry::kRed);
        // A chip that is off has no fill: only the alpha is checked, so its other colour
        // components are free.
        QCOMPARE(LogFilter::chipColor(LogFilter::ChipState::Off).alpha(), 0);
    }

    // An excluded "request" chip keeps the viewer from narrowing to requests.
    void excludedRequestsStayExcluded()
    {
        LogFilter filter;
        filter.longPress(QStringLiteral("Request"));
        filter.includeRequestsAtStart();
        QVERIFY(filter.include().isEmpty());
        // The chip was pressed as "Request" but is held in lower case, so code that reads these
        // lists must compare with lower-case text.
        QCOMPARE(filter.exclude(), QStringList{QStringLiteral("request")});
    }
};

// Starts a QCoreApplication only. The colours used here are plain values and need no GUI
// application or display.
QTEST_GUILESS_MAIN(TstLogViewer)
#include "tst_log_viewer.moc"
