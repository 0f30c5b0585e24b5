// The payload viewer's tree: values parsed from JSON, search and the shared text.
#include "debug/debug_payload.h"

#include <QTest>

using namespace gs;

namespace {

using Json = nlohmann::ordered_json;

// "name=value" for simple values, "name(children…)" for lists.
QString shape(const DebugValue &v)
{
    // The size of a list or object is already part of its name, so an empty list n comes out as "n
    // [ 0 ]()" and differs from a simple value.
    if (v.kind() == DebugValue::Kind::Simple)
        return v.name() + QLatin1Char('=') + v.value();
    // Each child is printed by the same function, so one string shows names, order and nesting at
    // any depth.
    QStringList children;
    for (const DebugValue &c : v.children())
        children << shape(c);
    return v.name() + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The key terminalId occurs twice, as an item and as a child of context, so a search for it has to
// match one item by its own name and the other through its children.
DebugPayload homePayload()
{
    DebugPayload payload(QStringLiteral("ScreenHome"));
    payload.put(QStringLiteral("terminalId"), Json("display-1"));
    payload.put(QStringLiteral("context"), Json::parse(R"({"terminalId":"T","order":{"id":"o-1","number":"42"},"roundingRule":"down"})"));
    // A null is stored as an item too, and the shared text prints it as "null".
    payload.put(QStringLiteral("startPayloadData"), Json(nullptr));
    return payload;
}

} // namespace

class TstDebugPayload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << R"("abc")" << "n=abc";
        QTest::newRow("number") << "12.5" << "n=12.5";
        QTest::newRow("bool") << "true" << "n=true";
        QTest::newRow("null") << "null" << "n=null";
        // Elements take the list's name and a number counted from 1, so the first element of n is
        // n_1.
        QTest::newRow("list of three objects")
            << R"([{"a":1},{"a":2},{}])" << "n  [ 3 ](n_1  { 1 }(a=1),n_2  { 1 }(a=2),n_3  { 0 }())";
        // The keys are deliberately not in alphabetical order: z must stay ahead of a, which
        // depends on the ordered JSON type.
        QTest::newRow("object in key order") << R"({"z":"1","a":[true]})" << "n  { 2 }(z=1,a  [ 1 ](a_1=true))";
        QTest::newRow("empty list") << "[]" << "n  [ 0 ]()";
    }

    void parse()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(shape(DebugValue::parse(QStringLiteral("n"), Json::parse(json.toStdString()))), expected);
    }

    // Putting a name again swaps the value but keeps its place: after a, b, a there are two items
    // and a is still first.
    void putKeepsOrderAndReplacesInPlace()
    {
        DebugPayload payload(QStringLiteral("T"));
        payload.put(QStringLiteral("a"), Json(1));
        payload.put(QStringLiteral("b"), Json::parse(R"({"x":1,"y":2})"));
        payload.put(QStringLiteral("a"), Json::parse("[5]"));
        QCOMPARE(payload.getItems().size(), 2);
        QCOMPARE(payload.getItems()[0].name(), QStringLiteral("a"));
        // A list's item holds its children; anything else its one value.
        QCOMPARE(shape(payload.getItems()[0].values().first()), QStringLiteral("a_1=5"));
        // The object's own keys become the item's values, so x is at index 0 and y at index 1.
        QCOMPARE(payload.getItems()[1].values().size(), 2);
        QCOMPARE(shape(payload.getItems()[1].values()[1]), QStringLiteral("y=2"));
    }

    // In the shared text each printed item begins with a line break and the payload's title, so
    // the title repeats once per item.
    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("matchingItems");
        QTest::addColumn<QString>("shared");
        QTest::newRow("empty matches all") << QString()
                                           << QStringList{QStringLiteral("terminalId"), QStringLiteral("context"), QStringLiteral("startPayloadData")}
                                           << "\nScreenHome:\nterminalId: display-1\nScreenHome:\nterminalId: T\norder  { 2 }:\nid: o-1\nnumber: 42\n"
                                              "roundingRule: down\nScreenHome:\nstartPayloadData: null";
        // Children that do not mention the search leave empty lines.
        QTest::newRow("order keeps context's order list")
            << QStringLiteral("order") << QStringList{QStringLiteral("context")} << "\nScreenHome:\norder  { 2 }:\n\n";
        QTest::newRow("value text") << QStringLiteral("display") << QStringList{QStringLiteral("terminalId")}
                                    << "\nScreenHome:\nterminalId: display-1";
        // The lower-case search shows that case is ignored. From context only the terminalId line
        // is printed; order and roundingRule drop out.
        QTest::newRow("item name keeps all its values, matching ones printed")
            << QStringLiteral("terminalid") << QStringList{QStringLiteral("terminalId"), QStringLiteral("context")}
            << "\nScreenHome:\nterminalId: display-1\nScreenHome:\nterminalId: T";
        // Without a match the text is entirely empty, with no title left over.
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{} << "";
    }

    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, matchingItems);
        QFETCH(QString, shared);
        const DebugPayload payload = homePayload();
        QStringList matching;
        for (const DebugItem &item : payload.getItems())
            if (!search.isEmpty() && item.containsText(search))
                matching << item.name();
        // For an empty search the names are listed without asking containsText, so that row checks
        // the item order and the shared text.
        if (search.isEmpty())
            for (const DebugItem &item : payload.getItems())
                matching << item.name();
        QCOMPARE(matching, matchingItems);
        QCOMPARE(payload.toFilteredText(search), shared);
    }
};

QTEST_GUILESS_MAIN(TstDebugPayload)
#include "tst_debug_payload.moc"
