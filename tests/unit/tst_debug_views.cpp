// What the developer pages decide: the search highlight, the payload tree's
// colours and folding, the debug tools' switch, and the log viewer's rows,
// request panel, copy, share and export.
#include "composition.h"
#include "test_support.h"

#include "debug/debug_data_model.h"
#include "debug/desktop_share.h"
#include "logger/limited_file_output.h"
#include "logger/screen_logs_model.h"
#include "vorlek_core/services/service_vorlek_debug.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace gs;

namespace {

using Json = nlohmann::ordered_json;

// A log line as LogEntry::fromLine reads it starts with this stamp, then a level letter in
// brackets and the message. The rows show only its time of day, 12:30:00.
const QString kStamp = QStringLiteral("2024-05-01 12:30:00.123456");
// Expectations compare whole HTML strings, so a change to the highlight's colour or to the spacing
// inside the tag has to be repeated here. The closing tag is left to each expectation.
const QString kMark = QStringLiteral("<span style=\"background-color:#c62828;\">");

// The tests below pick these items by position: item 0 is plain text, item 1 an object whose child
// 1 is the nested "order". ordered_json keeps the keys as written, so moving or adding one in
// front shifts those indexes.
DebugPayload homePayload()
{
    DebugPayload payload(QStringLiteral("ScreenHome"));
    payload.put(QStringLiteral("terminalId"), Json("display-1"));
    payload.put(QStringLiteral("context"), Json::parse(R"({"terminalId":"T","order":{"id":"o-1","number":"42"},"roundingRule":"down"})"));
    return payload;
}

// The index must exist, since at() does not accept one past the end. A folded list has no
// children, so open it with toggle() before asking for one.
QVariantMap child(const QVariantMap &node, int i)
{
    return node.value(QStringLiteral("children")).toList().at(i).toMap();
}

QString text(const QVariantMap &node)
{
    return node.value(QStringLiteral("html")).toString();
}

// A missing key, or a value that is no colour, gives an invalid QColor. That equals none of the
// named colours, so the comparison fails instead of passing by accident.
QColor colour(const QVariantMap &node, const char *key)
{
    return node.value(QString::fromLatin1(key)).value<QColor>();
}

// The placeholder keeps a file that was never written apart from an empty one, and it shows up in
// the failure message.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// Rows count what the filters and the search let through, not the loaded entries, so the same
// number can mean another entry after a chip or a search changes.
QVariant role(const ScreenLogsModel &model, int row, ScreenLogsModel::Role r)
{
    return model.data(model.index(row), r);
}

} // namespace

class TstDebugViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected column is the complete output, so a row also fixes what surrounds the hits, not
    // just that they were marked.
    void highlight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("html");
        QTest::newRow("no search: escaped only") << "a <b> & c" << "" << false << "a &lt;b&gt; &amp; c";
        // The hit keeps the case of the text, not of the search.
        QTest::newRow("every occurrence, any case") << "Order or ORDER" << "order" << false
                                                    << kMark + "Order</span> or " + kMark + "ORDER</span>";
        // The bold tag goes inside the coloured span, directly round the hit.
        QTest::newRow("bold for the log viewer") << "GET /order" << "order" << true << "GET /" + kMark + "<b>order</b></span>";
        // Hits are found in the plain text and the pieces are escaped afterwards. In the escaped
        // "x&lt;a&gt;" a search for "<a" would find nothing.
        QTest::newRow("markup in a hit stays text") << "x<a>" << "<a" << false << "x" + kMark + "&lt;a</span>&gt;";
        QTest::newRow("nothing found") << "abc" << "z" << false << "abc";
        // Rich text would fold them: a list's two blanks and a title's lines stay.
        QTest::newRow("blanks and lines kept") << "n  [ 3 ]\nx" << "" << false << "n &nbsp;[ 3 ]<br>x";
    }
    void highlight()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(bool, bold);
        QFETCH(QString, html);
        QCOMPARE(highlightHtml(text, search, bold), html);
    }

    // White text on the highlight reads.
    void highlightReads()
    {
        // Relative luminance as WCAG defines it: each sRGB channel is made linear, then the three
        // are weighted. Black gives 0 and white 1.
        const auto luminance = [](const QColor &c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        // Contrast is (lighter + 0.05) / (darker + 0.05), and white makes the upper part 1.05. To
        // reach 4.5 the background's luminance may be at most about 0.183. The #c62828 in kMark
        // has about 0.137, which gives a ratio of about 5.6.
        QVERIFY((1.05) / (luminance(DebugColors::kHighlight) + 0.05) >= 4.5);
        // Here the colour is the text and black the background, so the lower part is 0.05 and the
        // luminance has to be at least 0.175.
        QVERIFY((luminance(DebugColors::kMatchedByValue) + 0.05) / 0.05 >= 4.5);
    }

    void treeColours_data()
    {
        QTest::addColumn<QString>("search");
        // terminalId item, context item, context's "order" list: colour (W white, R red,
        // Y yellow), tint (- none, r red) and whether the name is highlighted (*).
        QTest::addColumn<QString>("terminalItem");
        QTest::addColumn<QString>("contextItem");
        QTest::addColumn<QString>("orderList");
        QTest::newRow("no search") << "" << "W-" << "W-" << "Y-";
        QTest::newRow("a list's name") << "order" << "W-" << "Rr" << "Y-*";
        // "o-1" is the value of order.id, which the folded list hides. The tint on the list and
        // the red on the context item lead to it from outside, and neither name is marked.
        QTest::newRow("inside a folded list") << "o-1" << "W-" << "Rr" << "Yr";
        // The text occurs in two names. At the top it is the item's own name, so the item stays
        // white but is tinted and marked. Inside the context it is a nested key, so that item
        // turns red without a mark.
        QTest::newRow("item name and value") << "terminal" << "Wr*" << "Rr" << "Y-";
        QTest::newRow("upper case search") << "ORDER" << "W-" << "Rr" << "Y-*";
    }
    void treeColours()
    {
        QFETCH(QString, search);
        QFETCH(QString, terminalItem);
        QFETCH(QString, contextItem);
        QFETCH(QString, orderList);
        DebugDataModel model;
        model.setPayload(DebugPayloadRef::of(homePayload()));
        model.setSearch(search);
        // Folds a node into the short code of the table. A context item in red with a tint and no
        // marked name becomes "Rr". An unlisted colour is written as its hex value, so a failure
        // shows which colour came instead.
        const auto code = [](const QVariantMap &node) {
            const QColor c = colour(node, "color");
            QString out = c == DebugColors::kWhite ? QStringLiteral("W") : c == DebugColors::kMatchedByValue ? QStringLiteral("R")
                          : c == DebugColors::kList                     ? QStringLiteral("Y")
                                                                        : c.name(QColor::HexArgb);
            out += colour(node, "background").alpha() == 0 ? QLatin1Char('-') : QLatin1Char('r');
            if (text(node).contains(QLatin1String("<span")))
                out += QLatin1Char('*');
            return out;
        };
        const QVariantList items = model.items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(code(items[0].toMap()), terminalItem);
        QCOMPARE(code(items[1].toMap()), contextItem);
        // Child 1 is "order" because "terminalId" comes before it in the payload. The item gives
        // its children without a toggle; only the list inside it starts folded.
        const QVariantMap order = child(items[1].toMap(), 1);
        QCOMPARE(order.value(QStringLiteral("kind")).toString(), QStringLiteral("list"));
        QCOMPARE(code(order), orderList);
        // Values are "name: value" in white at 54 %.
        QCOMPARE(colour(child(items[0].toMap(), 0), "color"), DebugColors::kValue);
    }

    // Lists start folded; a tap opens one, and it stays open through a new search.
    void listsFold()
    {
        DebugDataModel model;
        model.setPayload(DebugPayloadRef::of(homePayload()));
        // This map is a copy, so later changes in the model do not reach it. It is fetched again
        // after the toggle and the search.
        QVariantMap order = child(model.items()[1].toMap(), 1);
        QCOMPARE(order.value(QStringLiteral("open")).toBool(), false);
        QVERIFY(order.value(QStringLiteral("children")).toList().isEmpty());
        model.toggle(order.value(QStringLiteral("path")).toString());
        // The search text is a value inside the open list, so the next lines see both the kept
        // state and a mark within it.
        model.setSearch(QStringLiteral("42"));
        order = child(model.items()[1].toMap(), 1);
        QCOMPARE(order.value(QStringLiteral("open")).toBool(), true);
        QCOMPARE(text(child(order, 0)), QStringLiteral("id: o-1"));
        QCOMPARE(text(child(order, 1)), QStringLiteral("number: ") + kMark + QStringLiteral("42</span>"));
        model.toggle(order.value(QStringLiteral("path")).toString());
        QVERIFY(child(model.items()[1].toMap(), 1).value(QStringLiteral("children")).toList().isEmpty());
        // A new payload starts folded again.
        model.toggle(order.value(QStringLiteral("path")).toString());
        // The third toggle has just opened the list again, so the folded state below can only come
        // from setPayload, even though the new payload has the same contents.
        model.setPayload(DebugPayloadRef::of(homePayload()));
        QCOMPARE(child(model.items()[1].toMap(), 1).value(QStringLiteral("open")).toBool(), false);
    }

    // Off until start-up has run through, then what is stored; a change is announced once.
    void debugToolsSwitch()
    {
        test::Fixture f;
        // Stored before the service is built, so the false seen below comes from the forced-off
        // state and not from an empty storage.
        f.storage().putBool(QString::fromLatin1(kKeyDebugEnabled), true);
        ServiceVorlekDebug debug(storageLink());
        QSignalSpy changed(&debug, &ServiceVorlekDebug::debugEnabledChanged);
        QVERIFY(!debug.isDebugEnabled());
        // Lifting the force lets the stored true through. The visible value changes from false to
        // true, and that is the single signal counted here.
        debug.clearForceOff();
        QVERIFY(debug.isDebugEnabled());
        QCOMPARE(changed.size(), 1);
        // Setting the value it already has must stay silent, so the count remains 1.
        debug.setDebugEnabled(true);
        QCOMPARE(changed.size(), 1);
        debug.setDebugEnabled(false);
        QVERIFY(!debug.isDebugEnabled());
        QCOMPARE(changed.size(), 2);
        QVERIFY(!f.storage().getBool(QString::fromLatin1(kKeyDebugEnabled), false));
        // Set while still forced off: stored, not shown, nothing announced.
        ServiceVorlekDebug early(storageLink());
        // Each instance starts forced off on its own: clearForceOff() on the first one has no
        // effect on this one.
        QSignalSpy earlyChanged(&early, &ServiceVorlekDebug::debugEnabledChanged);
        early.setDebugEnabled(true);
        QVERIFY(!early.isDebugEnabled());
        QCOMPARE(earlyChanged.size(), 0);
    }

    // Follows three entries through the model: a failed response, a long warning and a plain line.
    // The steps build on each other, because the toggles, the search and the chips change which
    // rows exist and what they carry.
    void logRows()
    {
        test::Fixture f;
        // A response line. The arrow, method and address end up in the row's text, the 404 goes
        // with the red body colour, and the code, headers and data become the items of the request
        // panel.
        const QString notFound = QStringLiteral(R"(Request <= [GET http://h/api/v1/payload/77] code[404] headers[{"content-type":"application/json"}] data[{"detail":"Not found"}])");
        const QString longText = QString(300, QLatin1Char('x'));
        ScreenLogsModel model(screenLogsLinks());
        model.load({LogEntry::fromLine(kStamp + QStringLiteral(" [I] ") + notFound, false),
                    LogEntry::fromLine(kStamp + QStringLiteral(" [W] Request slow ") + longText, false),
                    LogEntry::fromLine(kStamp + QStringLiteral(" [I] plain"), false)},
                   {QStringLiteral("Request"), QStringLiteral("ToolsStorage"), QString()});
        // Request lines only at first; the Request chip green.
        QCOMPARE(model.rowCount(), 2);
        // The chips come in the order handed to load(), so the first is Request.
        QCOMPARE(model.chips().first().toMap().value(QStringLiteral("color")).value<QColor>(), QColor(0x4C, 0xAF, 0x50));
        QCOMPARE(role(model, 0, ScreenLogsModel::KindRole).toString(), QStringLiteral("request"));
        QCOMPARE(role(model, 0, ScreenLogsModel::HtmlRole).toString(), QStringLiteral("&lt;= GET http://h/api/v1/payload/77"));
        QCOMPARE(role(model, 0, ScreenLogsModel::BodyColorRole).value<QColor>(), LogEntry::kRed);
        QCOMPARE(role(model, 1, ScreenLogsModel::DateColorRole).value<QColor>(), LogEntry::kYellow);
        QCOMPARE(role(model, 1, ScreenLogsModel::DateTextRole).toString(), QStringLiteral("12:30:00"));
        // Folded: 200 characters and six lines; open: up to 2000, no line limit.
        QCOMPARE(role(model, 1, ScreenLogsModel::HtmlRole).toString().size(), 200);
        QCOMPARE(role(model, 1, ScreenLogsModel::MaxLinesRole).toInt(), 6);
        // A folded row hands out no payload. It is there only once the entry has been opened, as
        // the toggles below do.
        QVERIFY(!role(model, 0, ScreenLogsModel::PayloadRole).isValid());
        model.toggle(0);
        model.toggle(1);
        // "Request slow " has 13 characters and 300 follow, so the open row shows all 313, well
        // under its limit. Nothing in this text needs escaping, which is why the HTML has the same
        // length.
        QCOMPARE(role(model, 1, ScreenLogsModel::HtmlRole).toString().size(), 13 + 300);
        QCOMPARE(role(model, 1, ScreenLogsModel::MaxLinesRole).toInt(), 0);

        // An open request brings its code, headers and body for the panel.
        const auto ref = role(model, 0, ScreenLogsModel::PayloadRole).value<DebugPayloadRef>();
        QVERIFY(ref.valid());
        QStringList items;
        for (const DebugItem &item : ref.payload->getItems())
            items << item.name();
        QCOMPARE(items, (QStringList{"Code", "Headers", "Body"}));
        // The filter ignores case and looks inside the body. Only the member that matches is
        // printed; the code and the headers are left out.
        QCOMPARE(ref.payload->toFilteredText(QStringLiteral("not found")), QStringLiteral("\nRequest:\ndetail: Not found"));

        // A search keeps the matching rows and marks the hits bold; an entry stays open.
        model.setSearch(QStringLiteral("PAYLOAD"));
        // Only the response has "payload", in its address, so the long warning drops out.
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(role(model, 0, ScreenLogsModel::HtmlRole).toString().contains(kMark + QStringLiteral("<b>payload</b></span>")));
        QVERIFY(role(model, 0, ScreenLogsModel::ExpandedRole).toBool());

        // Long press on the empty chip: nothing left; the Request chip still green.
        model.setSearch({});
        model.longPressChip(QString());
        QCOMPARE(model.rowCount(), 0);
        // One tap on each of these two chips brings all three entries back, the plain line
        // included, which was hidden since the start.
        model.tapChip(QString());
        model.tapChip(QStringLiteral("Request"));
        QCOMPARE(model.rowCount(), 3);
    }

    // The viewer reads the running session and, with file logging on, the file.
    void opensHistoryAndFile_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("no file logging") << false;
        QTest::newRow("file logging") << true;
    }
    void opensHistoryAndFile()
    {
        QFETCH(bool, toFile);
        test::Fixture f;
        // The path has to be in place before the logger is registered and stay there until open()
        // is done, so that writing and reading meet in the fixture's folder.
        setLogFilePathOverride(f.dir.filePath(QStringLiteral("app_logs.txt")));
        registerLogger(toFile);
        logI(QStringLiteral("first line"));
        ScreenLogsModel model(screenLogsLinks());
        model.open({QStringLiteral("Request")});
        // Taken back before the checks, because a failed check leaves the function at once and
        // would skip this line.
        setLogFilePathOverride(std::nullopt);
        QStringList shown;
        // An entry may span several lines; its first is enough to recognise it.
        for (const LogEntry &e : model.entries())
            shown << e.displayText.section(QLatin1Char('\n'), 0, 0);
        // With file logging the same line arrives twice, once from the running session and once
        // from the file.
        QVERIFY(shown.filter(QStringLiteral("first line")).size() == (toFile ? 2 : 1));
        QCOMPARE(shown.contains(QStringLiteral("Old session logs")), toFile);
        QCOMPARE(shown.last(), QStringLiteral("Logs End"));
        QCOMPARE(model.entries().last().rawText.contains(QLatin1String("Max Cash Size[1000]")), true);
    }

    void copyShareAndExport()
    {
        test::Fixture f;
        DesktopShare::setFolderOverride(f.dir.path());
        ScreenLogsModel model(screenLogsLinks());
        model.load({LogEntry::fromLine(kStamp + QStringLiteral(" [I] Request => [GET http://h/] headers[{}] data[]"), false),
                    LogEntry::fromLine(kStamp + QStringLiteral(" [I] plain"), false)},
                   {});
        auto &bar = registry().get<ToolsFlushbar>();

        // Row 0 is also the first entry here. What is copied is its raw line, not the shortened
        // text the row shows.
        model.copy(0);
        QCOMPARE(QGuiApplication::clipboard()->text(), model.entries().first().rawText);
        QCOMPARE(bar.lastText(), QStringLiteral("Скопировано"));

        // Sharing writes the raw line to a file and puts the file's path on the clipboard, so the
        // text copied above is replaced.
        model.share(0);
        const QString shared = f.dir.filePath(QStringLiteral("log.txt"));
        QCOMPARE(readFile(shared), model.entries().first().rawText);
        QCOMPARE(QGuiApplication::clipboard()->text(), shared);
        QCOMPARE(bar.lastText(), DesktopShare::sharedText(shared));

        // The proposed name carries the clock's milliseconds; every line goes, filters or not.
        f.clock->advance(Millis(1234));
        // Taken from the fixture's clock, which moves only when advanced, so the proposed name can
        // be predicted to the millisecond.
        const qint64 ms = std::chrono::duration_cast<Millis>(f.clock->now().time_since_epoch()).count();
        QCOMPARE(model.proposedExportPath(), f.dir.filePath(QStringLiteral("logs-%1.txt").arg(ms)));
        const QString out = f.dir.filePath(QStringLiteral("export.txt"));
        QVERIFY(model.saveExport(out));
        // The newline ends each line, the last one included, so the file does not stop in the
        // middle of a line.
        QCOMPARE(readFile(out), model.entries()[0].rawText + QLatin1Char('\n') + model.entries()[1].rawText + QLatin1Char('\n'));
        QCOMPARE(bar.lastText(), QStringLiteral("Saved"));

        // A place it cannot write to: nothing written, the error shown.
        const QString nowhere = f.dir.filePath(QStringLiteral("missing/export.txt"));
        // The folder "missing" does not exist and saveExport does not create it.
        QVERIFY(!model.saveExport(nowhere));
        QVERIFY(!QFile::exists(nowhere));
        // The wording of the error is left open; it only must not be the success message.
        QVERIFY(bar.lastText() != QStringLiteral("Saved"));
        // The override is set through a static call and outlives this test unless it is taken
        // back.
        DesktopShare::setFolderOverride(std::nullopt);
    }

    // The payload viewer's share: what the search leaves, as "debug.txt", replacing the last one.
    void shareReplacesDebugFile()
    {
        test::Fixture f;
        DesktopShare::setFolderOverride(f.dir.path());
        const DebugPayload payload = homePayload();
        auto &bar = registry().get<ToolsFlushbar>();
        // Puts other text under the same name first. If the second share appended instead of
        // replacing, this text would stand in front in the comparison below.
        QVERIFY(DesktopShare::shareText(QStringLiteral("old text that is longer"), QStringLiteral("debug.txt"), &bar));
        // "display" occurs only in the value of terminalId, so the whole context item is missing
        // from the shared text.
        const auto path = DesktopShare::shareText(payload.toFilteredText(QStringLiteral("display")), QStringLiteral("debug.txt"), &bar);
        QVERIFY(path);
        QCOMPARE(readFile(*path), QStringLiteral("\nScreenHome:\nterminalId: display-1"));
        QCOMPARE(QGuiApplication::clipboard()->text(), *path);
        DesktopShare::setFolderOverride(std::nullopt);
    }
};

// The clipboard needs a QGuiApplication, which this macro sets up; the guiless variant would not
// do.
QTEST_MAIN(TstDebugViews)
#include "tst_debug_views.moc"
