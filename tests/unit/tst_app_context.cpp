/*
 * Checks how the guest display's context is decoded from JSON, written back and queried for totals
 * and states. Most tests follow one path: text is parsed, fromJson() builds a context, order or
 * product, and the result is compared with literal values or with its own toJson() form. The table
 * in decode_data() goes through two parsers, while the other tests use the nlohmann tree alone.
 * The remaining input is read from files: one full context and the scenarios pos-sim plays, whose
 * placeholders are filled in before decoding. The tests share only constants and helper functions,
 * so none depends on another having run.
 */
#include "models/app_context.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using gs::AppContext;
using gs::Json;

namespace {

// Reads up to the terminating zero byte. Text that is not JSON throws from the parser itself,
// before fromJson() is reached.
AppContext decodeContext(const QByteArray &text)
{
    return AppContext::fromJson(Json::parse(text.constData()));
}

// As the broker's bodies are read: parsed by JsonText, not into a tree.
AppContext decodeContextText(const QByteArray &text)
{
    // The view borrows the bytes of `text`, which belong to the caller and so outlive `parsed`.
    const gs::JsonText parsed(std::string_view(text.constData(), std::size_t(text.size())));
    // A row that is not JSON is a mistake in the table, so it stops the run here instead of
    // passing for a decoding error.
    if (!parsed.isValid())
        qFatal("not JSON: %s", text.constData());
    return AppContext::fromJson(parsed.root());
}

// A context with every member set, keys in field order and decimals in their
// written form, so that writing it back must give the very same text.
Json fullContext()
{
    // The data folder is a macro joined to the path while compiling, so the build must define it
    // as a string literal.
    QFile file(QStringLiteral(GS_TEST_DATA_DIR "/app_context/full.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(file.fileName()));
    // Json keeps keys in the order of the file, and fullContextRoundTrip() relies on that when it
    // compares the dumped texts.
    return Json::parse(file.readAll().toStdString());
}

// Used whole as an expected value and spliced into a longer one. Spacing is free, since decode()
// parses and dumps it again, but key order and number form count: 0.0 is dumped as "0.0" and 0 as
// "0", which tells the real member from the integer ones.
const char *const kDefaultLoyalty = R"({
  "recommendations": [], "promotions": [], "anonymousGreetingText": "", "anonymousLoyaltyText": "",
  "anonymousQrData": "", "clientGreetingMessage": "", "clientPointsTotal": 0, "clientPointsAvailable": 0,
  "orderPointsSpent": 0.0, "orderPointsEarned": 0, "promotionsApplied": 0, "bonusEarnEnabled": false,
  "loyaltyEnabled": false
})";

// The cashier's walkthroughs pos-sim plays (the demo and the end-to-end test).
Json scenario(const QString &name)
{
    // Climbs from the test data folder to the simulator's own files, so a change to a scenario
    // there is tested here without a copy to update.
    QFile file(QStringLiteral(GS_TEST_DATA_DIR "/../../tools/pos-sim/scenarios/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing scenario %s", qPrintable(file.fileName()));
    return Json::parse(file.readAll().toStdString());
}

// A name added here must start and end with a step without an order and show greeting pictures in
// its first step, or walkthroughsShowEveryGuestState() fails.
const QStringList kScenarios{QStringLiteral("demo"), QStringLiteral("anonymous")};

// pos-sim's placeholders, filled in as it fills them when it plays.
Json played(const Json &value)
{
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        for (const auto &[from, to] : {std::pair<std::string, std::string>{"{base}", "http://127.0.0.1:18480"}, {"{terminal}", "T-1"}})
            for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
                s.replace(at, from.size(), to);
        return s;
    }
    // Works on a copy and replaces children in place, which keeps key order and array positions.
    // Numbers, booleans and null come back as they were.
    Json out = value;
    if (value.is_structured())
        for (auto it = out.begin(); it != out.end(); ++it)
            *it = played(*it);
    return out;
}

} // namespace

// QtTest calls the private slots as tests. A slot whose name ends in _data fills the table for the
// slot named without that ending, which then runs once per row.
class TestAppContext : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Decodes `input`, writes it back and compares the value at `pointer`
    // (a JSON pointer into the written form) with `expected`. When `error`
    // is given the decoding must fail with exactly that text instead. Every
    // row is read twice, from an nlohmann tree and from text as a broker body
    // is, and must come out the same both ways.
    void decode_data()
    {
        // Names and types must agree with the QFETCH lines in decode(). A filled `error` column is
        // what marks a row as one that has to fail.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("pointer");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("error");

        // The texts are copied into byte arrays, so a row may pass constData() of a temporary. An
        // empty pointer selects the whole written document.
        const auto ok = [](const char *name, const char *input, const char *pointer, const char *expected) {
            QTest::newRow(name) << QByteArray(input) << QByteArray(pointer) << QByteArray(expected) << QString();
        };
        const auto fails = [](const char *name, const char *input, const char *error) {
            QTest::newRow(name) << QByteArray(input) << QByteArray() << QByteArray() << QString::fromUtf8(error);
        };

        // Defaults: absent and null read alike.
        ok("empty context", "{}", "", R"({"roundingRule":"Down","greetingPromoImages":[]})");
        // The optional `terminalId` and `order` are left out of the written form, not written as
        // null.
        ok("all null", R"({"terminalId":null,"roundingRule":null,"greetingPromoImages":null,"order":null})", "",
           R"({"roundingRule":"Down","greetingPromoImages":[]})");
        // An `order` holding nothing but an unknown key still counts as present, so it is written
        // with its defaults, in field order. The absent client is left out.
        ok("unknown keys ignored", R"({"somethingElse":[1,2],"order":{"extra":true}})", "/order",
           (QByteArray(R"({"orderItems":[],"id":"","loyalty":)") + kDefaultLoyalty +
            R"(,"discountAmount":"0","status":""})").constData());
        ok("order without loyalty", R"({"order":{}})", "/order/loyalty", kDefaultLoyalty);
        ok("null loyalty", R"({"order":{"loyalty":null}})", "/order/loyalty", kDefaultLoyalty);
        // `primary` is written in full even when the line lacks it, while a missing `secondary`
        // stays out.
        ok("line defaults", R"({"order":{"orderItems":[{}]}})", "/order/orderItems/0",
           R"({"itemType":0,"primary":{"name":"","quantity":"0","price":"0","cost":"0","modifiers":[]},"modifiers":[]})");
        ok("recommendation defaults", R"({"order":{"loyalty":{"recommendations":[{}]}}})",
           "/order/loyalty/recommendations/0",
           R"({"name":"","tags":[],"imageUrl":"","price":"0","weight":"0","weightType":""})");
        ok("promotion defaults", R"({"order":{"loyalty":{"promotions":[{}]}}})", "/order/loyalty/promotions/0",
           R"({"name":"","tags":[],"imageUrl":""})");
        ok("client defaults", R"({"order":{"client":{}}})", "/order/client",
           R"({"name":"","surname":"","phoneNumber":"","cardNumber":"","imageUrl":""})");

        // Decimals as strings, reals and integers.
        ok("decimal string", R"({"order":{"discountAmount":"15.50"}})", "/order/discountAmount", R"("15.5")");
        // A real gives the same result as the string "15.50" above: decimals are written as
        // strings, without trailing zeros.
        ok("decimal real", R"({"order":{"discountAmount":15.5}})", "/order/discountAmount", R"("15.5")");
        ok("decimal integer", R"({"order":{"discountAmount":15}})", "/order/discountAmount", R"("15")");
        // The double nearest to 0.1 is slightly larger, and its long expansion must not show up in
        // the decimal.
        ok("decimal real without binary noise", R"({"order":{"discountAmount":0.1}})", "/order/discountAmount",
           R"("0.1")");
        // Doubles of this size lie 16 apart, so a decimal string that passed through one would
        // lose its last digits.
        ok("decimal beyond 2^53", R"({"order":{"discountAmount":"90071992547409931.01"}})", "/order/discountAmount",
           R"("90071992547409931.01")");
        ok("decimal null", R"({"order":{"discountAmount":null}})", "/order/discountAmount", R"("0")");

        // Numbers read as integers lose their fraction toward zero.
        ok("points with fraction", R"({"order":{"loyalty":{"clientPointsTotal":99.99}}})",
           "/order/loyalty/clientPointsTotal", "99");
        ok("150.9", R"({"order":{"loyalty":{"clientPointsAvailable":150.9}}})", "/order/loyalty/clientPointsAvailable",
           "150");
        // Rounding down would give -2 here; cutting the fraction gives -1.
        ok("-1.5", R"({"order":{"loyalty":{"orderPointsEarned":-1.5}}})", "/order/loyalty/orderPointsEarned", "-1");
        ok("item type with fraction", R"({"order":{"orderItems":[{"itemType":3.7}]}})", "/order/orderItems/0/itemType",
           "3");
        // This is 2^53 + 1, which a double would turn into 9007199254740992, so integers must not
        // take a detour through reals.
        ok("integer exact at 64 bits", R"({"order":{"loyalty":{"clientPointsTotal":9007199254740993}}})",
           "/order/loyalty/clientPointsTotal", "9007199254740993");
        // The result is the largest signed 64-bit value, 2^63 - 1, and not an error.
        ok("integer beyond 64 bits saturates", R"({"order":{"loyalty":{"clientPointsTotal":1e30}}})",
           "/order/loyalty/clientPointsTotal", "9223372036854775807");
        ok("points spent stay real", R"({"order":{"loyalty":{"orderPointsSpent":12.75}}})",
           "/order/loyalty/orderPointsSpent", "12.75");
        // The texts are compared, so "12.0" proves that the member is held as a real even when it
        // arrives as an integer.
        ok("points spent from integer", R"({"order":{"loyalty":{"orderPointsSpent":12}}})",
           "/order/loyalty/orderPointsSpent", "12.0");

        // Rounding rule.
        ok("rule None", R"({"roundingRule":"None"})", "/roundingRule", R"("None")");
        ok("rule Up", R"({"roundingRule":"Up"})", "/roundingRule", R"("Up")");
        ok("rule Down", R"({"roundingRule":"Down"})", "/roundingRule", R"("Down")");
        fails("rule unknown word", R"({"roundingRule":"Sideways"})",
              "roundingRule: `Sideways` is not one of the supported values: None, Down, Up");
        // The words are matched with their case.
        fails("rule in lower case", R"({"roundingRule":"down"})",
              "roundingRule: `down` is not one of the supported values: None, Down, Up");
        // A value of the wrong type gets the same message as an unknown word, with its JSON text
        // quoted, rather than "not a string".
        fails("rule not a string", R"({"roundingRule":1})",
              "roundingRule: `1` is not one of the supported values: None, Down, Up");

        // Wrong types fail the whole read and say where.
        fails("not an object", "[]", "$: not an object");
        // "$" stands for the document itself. Paths to members leave it out, join names with dots
        // and put list positions, counted from 0, in brackets.
        fails("number for string", R"({"terminalId":5})", "terminalId: not a string");
        fails("string for boolean", R"({"orderOpened":"true"})", "orderOpened: not a boolean");
        fails("string for integer", R"({"order":{"loyalty":{"clientPointsTotal":"5"}}})",
              "order.loyalty.clientPointsTotal: not a number");
        fails("boolean for real", R"({"order":{"loyalty":{"orderPointsSpent":true}}})",
              "order.loyalty.orderPointsSpent: not a number");
        fails("object for list", R"({"greetingPromoImages":{}})", "greetingPromoImages: not an array");
        fails("number in string list", R"({"greetingPromoImages":["a",2]})", "greetingPromoImages[1]: not a string");
        // Null stands for an absent member, but as a list element it has no default to fall back
        // on and is refused.
        fails("null in string list", R"({"order":{"loyalty":{"promotions":[{"tags":[null]}]}}})",
              "order.loyalty.promotions[0].tags[0]: not a string");
        fails("string in object list", R"({"order":{"orderItems":["x"]}})", "order.orderItems[0]: not an object");
        fails("array for object", R"({"order":{"client":[]}})", "order.client: not an object");
        fails("letters for decimal", R"({"order":{"discountAmount":"abc"}})", "order.discountAmount: not a decimal");
        fails("boolean for decimal", R"({"order":{"discountAmount":false}})", "order.discountAmount: not a decimal");
        // The two empty lines before it decode to defaults, so the failure is reported at index 2.
        // A comma is not accepted as the decimal separator.
        fails("deep decimal", R"({"order":{"orderItems":[{},{},{"primary":{"cost":"1,5"}}]}})",
              "order.orderItems[2].primary.cost: not a decimal");
        fails("modifier of secondary", R"({"order":{"orderItems":[{"secondary":{"modifiers":[{"price":[]}]}}]}})",
              "order.orderItems[0].secondary.modifiers[0].price: not a decimal");
        // `orderOpened` comes first in the text and is wrong too, yet `terminalId` is reported:
        // members are read in the model's order and the first failure ends the read.
        fails("first failure in field order", R"({"orderOpened":1,"terminalId":2})", "terminalId: not a string");

        // Texts the two parsers could read differently.
        ok("repeated key: the last one counts", R"({"terminalId":"a","orderOpened":true,"terminalId":"b"})",
           "/terminalId", R"("b")");
        // The valid first value does not rescue the read.
        fails("repeated key: a wrong last one fails", R"({"terminalId":"a","terminalId":5})",
              "terminalId: not a string");
        // An integer too large for 64 bits is read as a double, so about 17 digits survive and
        // zeros fill the rest. Both readers have to lose the same digits.
        ok("integer beyond 64 bits as a decimal", R"({"order":{"discountAmount":123456789012345678901234567890}})",
           "/order/discountAmount", R"("123456789012345680000000000000")");
        // The pointer looks at the discount alone, which must lose its sign. The -0.0 for the
        // points only has to decode without an error.
        ok("negative zero", R"({"order":{"discountAmount":-0,"loyalty":{"clientPointsTotal":-0.0}}})",
           "/order/discountAmount", R"("0")");
        ok("escaped and non-Latin texts",
           "{\"order\":{\"client\":{\"name\":\"\\u0410\\u043d\\u043d\\u0430 \\\"A\\\"\\n\",\"surname\":\"Иванова\"}}}",
           "/order/client/name", "\"Анна \\\"A\\\"\\n\"");
        // The three bytes EF BB BF ahead of the brace have to be skipped by both parsers.
        ok("byte order mark", "\xEF\xBB\xBF{\"terminalId\":\"t\"}", "/terminalId", R"("t")");
        // Unknown members nested as deep as the door lets through are skipped
        // alike; deeper texts never reach a decoder.
        ok("deep unknown nesting", (QByteArray(R"({"x":)") + QByteArray(120, '[') + QByteArray(120, ']') + "}").constData(),
           "/roundingRule", R"("Down")");
    }

    void decode()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, pointer);
        QFETCH(QByteArray, expected);
        QFETCH(QString, error);
        // Both functions have the same signature, so the loop can go over their addresses.
        for (const auto decodeWith : {&decodeContext, &decodeContextText}) {
            if (!error.isEmpty()) {
                try {
                    decodeWith(input);
                    // Leaves the slot at once, so when the first reader wrongly accepts the input
                    // the second is not tried.
                    QFAIL("decoding succeeded");
                } catch (const gs::AppError &e) {
                    // The text joins the path and the reason, as in "terminalId: not a string".
                    QCOMPARE(e.toString(), error);
                }
                continue;
            }
            const Json written = decodeWith(input).toJson();
            // at() throws when the pointer leads nowhere, so a member missing from the written
            // form cannot pass for null.
            const Json at = written.at(Json::json_pointer(pointer.toStdString()));
            // Key order counts: ordered_json keeps the expectation's order.
            QCOMPARE(QString::fromStdString(at.dump()), QString::fromStdString(Json::parse(expected.constData()).dump()));
        }
    }

    void roundingRuleErrorText()
    {
        // Catches the narrower error type to check the path and the reason separately; decode()
        // sees them only as one text.
        try {
            decodeContext(R"({"roundingRule":"Sideways"})");
            QFAIL("decoding succeeded");
        } catch (const gs::JsonDecodeError &e) {
            QCOMPARE(e.path(), QStringLiteral("roundingRule"));
            QCOMPARE(e.reason(), QStringLiteral("`Sideways` is not one of the supported values: None, Down, Up"));
        }
        // These names differ from the words used in JSON, where the same rule is "None".
        QCOMPARE(gs::roundingRuleText(gs::RoundingRule::none), QStringLiteral("RoundingRule.none"));
        QCOMPARE(gs::roundingRuleText(gs::RoundingRule::down), QStringLiteral("RoundingRule.down"));
        QCOMPARE(gs::roundingRuleText(gs::RoundingRule::up), QStringLiteral("RoundingRule.up"));
    }

    void fullContextRoundTrip()
    {
        const Json input = fullContext();
        // The checks further down reach into the order, its client, first promotion and first
        // line, so full.json must keep them.
        const AppContext context = AppContext::fromJson(input);
        // Every key written back, in field order, with the same values.
        QCOMPARE(QString::fromStdString(context.toJson().dump()), QString::fromStdString(input.dump()));
        // Tests the equality operator as well, which the text comparison above does not touch.
        QVERIFY(AppContext::fromJson(context.toJson()) == context);

        QCOMPARE(context.terminalId, QStringLiteral("T-1"));
        QCOMPARE(context.roundingRule, gs::RoundingRule::up);
        QVERIFY(context.isPaymentScreen());
        QVERIFY(context.order->isPayed());
        QCOMPARE(context.order->client->surname, QStringLiteral("Иванова"));
        QCOMPARE(context.order->loyalty.promotions.at(0).tags, QStringList({"promo", "hot"}));
        QCOMPARE(context.order->orderItems.at(0).primary.price.toString(), QStringLiteral("250.5"));
        QCOMPARE(context.order->loyalty.orderPointsSpent, 12.5);
    }

    void emptyContext()
    {
        const AppContext context = decodeContext("{}");
        QVERIFY(!context.order);
        QVERIFY(!context.terminalId);
        QVERIFY(!context.orderOpened);
        QCOMPARE(context.roundingRule, gs::RoundingRule::down);
        QVERIFY(context.greetingPromoImages.isEmpty());
        QVERIFY(!context.isPaymentScreen());
        QVERIFY(AppContext::fromJson(context.toJson()) == context);
    }

    void predicates()
    {
        // Only the negative answers are checked here; the full context above covers the positive
        // ones.
        QVERIFY(!decodeContext(R"({"currentPosScreen":"orderPayScreen"})").isPaymentScreen());
        QVERIFY(!decodeContext(R"({"order":{"status":"closed"}})").order->isPayed());
        QVERIFY(!decodeContext(R"({"order":{}})").order->isPayed());
    }

    void isEmpty_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<bool>("empty");

        QTest::newRow("defaults") << QByteArray("{}") << true;
        // Quantity is compared as a number, so "1.000" counts as one, and the cost of 50 does not
        // make the product count as filled.
        QTest::newRow("quantity one") << QByteArray(R"({"quantity":"1.000","cost":"50"})") << true;
        QTest::newRow("quantity zero") << QByteArray(R"({"quantity":0})") << true;
        // Quantities 0 and 1 leave a product empty, but 2 does not.
        QTest::newRow("quantity two") << QByteArray(R"({"quantity":2})") << false;
        QTest::newRow("named") << QByteArray(R"({"name":"Картофель"})") << false;
        QTest::newRow("priced") << QByteArray(R"({"price":"0.01"})") << false;
        // The modifier has nothing but defaults; its presence alone is enough.
        QTest::newRow("with modifier") << QByteArray(R"({"modifiers":[{}]})") << false;
    }

    void isEmpty()
    {
        QFETCH(QByteArray, product);
        QFETCH(bool, empty);
        QCOMPARE(gs::ProductItem::fromJson(Json::parse(product.constData())).isEmpty(), empty);
    }

    void totals_data()
    {
        QTest::addColumn<QByteArray>("order");
        // A plain literal streamed into a row is stored as a QString, which is why the totals
        // below need no conversion.
        QTest::addColumn<QString>("total");

        QTest::newRow("no lines") << QByteArray("{}") << "0";
        // Costs are added from both products, the modifier of the second and the modifier of the
        // line: 100 + 50 + 10 + 5 = 165.
        QTest::newRow("line of two products")
            << QByteArray(R"({"orderItems":[{"primary":{"cost":100},
                 "secondary":{"cost":50,"modifiers":[{"cost":10}]},"modifiers":[{"cost":5}]}]})")
            << "165";
        // Quantity times price would be 300, but the total takes the given cost of 270.
        QTest::newRow("prices and quantities do not count")
            << QByteArray(R"({"orderItems":[{"primary":{"quantity":3,"price":100,"cost":"270"}}]})") << "270";
        QTest::newRow("0.1 + 0.2 as strings")
            << QByteArray(R"({"orderItems":[{"primary":{"cost":"0.1"}},{"primary":{"cost":"0.2"}}]})") << "0.3";
        // Added as doubles these give 0.30000000000000004, so the sum has to be made in decimals.
        QTest::newRow("0.1 + 0.2 as reals")
            << QByteArray(R"({"orderItems":[{"primary":{"cost":0.1}},{"primary":{"cost":0.2}}]})") << "0.3";
        QTest::newRow("beyond 2^53")
            << QByteArray(R"({"orderItems":[{"primary":{"cost":"9007199254740993"}},{"primary":{"cost":"0.01"}}]})")
            << "9007199254740993.01";
        // 10 + 0.05 - 0.05 is written as "10", without the zeros left by the addition.
        QTest::newRow("product modifiers count")
            << QByteArray(R"({"orderItems":[{"primary":{"cost":"10","modifiers":[{"cost":"0.05"},{"cost":"-0.05"}]}}]})")
            << "10";
        // A negative total is kept and not raised to zero.
        QTest::newRow("negative costs") << QByteArray(R"({"orderItems":[{"primary":{"cost":"-12.5"}}]})") << "-12.5";
    }

    void totals()
    {
        QFETCH(QByteArray, order);
        QFETCH(QString, total);
        QCOMPARE(gs::Order::fromJson(Json::parse(order.constData())).getTotalPrice().toString(), total);
    }

    void walkthroughStepDecodes_data()
    {
        QTest::addColumn<QByteArray>("step");
        for (const QString &name : kScenarios) {
            // Copies the steps out, because the document returned by scenario() is gone after this
            // statement.
            const Json steps = scenario(name)["steps"];
            QVERIFY(!steps.empty());
            // Rows are numbered from 1, as in "demo 01" followed by the label. A step may lack a
            // label but must have a context.
            for (std::size_t i = 0; i < steps.size(); ++i)
                QTest::addRow("%s %02d %s", qPrintable(name), int(i + 1), steps[i].value("label", "").c_str())
                    << QByteArray::fromStdString(played(steps[i]["context"]).dump());
        }
    }

    // Every step is a context the display accepts whole and writes back unchanged.
    void walkthroughStepDecodes()
    {
        QFETCH(QByteArray, step);
        const AppContext context = decodeContext(step);
        // Compared as contexts and not as texts, so a scenario is free to write a decimal as 15.5
        // or "15.50".
        QVERIFY(AppContext::fromJson(context.toJson()) == context);
        QVERIFY(context.currentPosScreen.has_value());
    }

    // The walkthroughs together show every state a guest meets, from idle
    // back to idle.
    void walkthroughsShowEveryGuestState()
    {
        QStringList seen;
        for (const QString &name : kScenarios) {
            std::vector<AppContext> steps;
            // Held in a variable because the loop below refers to its steps; before C++23 a
            // temporary would be destroyed before the first pass.
            const Json walk = scenario(name);
            for (const Json &step : walk["steps"])
                steps.push_back(AppContext::fromJson(played(step["context"])));
            // Idle means a context without an order.
            QVERIFY2(!steps.front().order && !steps.back().order, qPrintable(name + QStringLiteral(" starts and ends idle")));
            QVERIFY(!steps.front().greetingPromoImages.isEmpty());
            for (const AppContext &c : steps) {
                // Steps without an order add no state, and this check is what allows the
                // dereference below.
                if (!c.order)
                    continue;
                const gs::Order &o = *c.order;
                // The condition is worked out before the call, so it must itself test optional
                // parts such as the client before reading them. Each label has to match the list
                // at the end letter for letter.
                auto note = [&seen](bool when, const char *what) {
                    if (when)
                        seen << QString::fromLatin1(what);
                };
                for (const gs::OrderItem &item : o.orderItems) {
                    note(item.secondary.has_value(), "split line");
                    // Compares the written form, which has no trailing zeros, so "2.000" in a
                    // scenario matches too.
                    note(item.primary.quantity.toString() == QLatin1String("2"), "quantity 2");
                    note(!item.primary.modifiers.empty(), "modifiers");
                    note(item.primary.name.size() > 60, "long name");
                }
                // One step has to show the photo, the message and the points together; spread over
                // several steps they do not count.
                note(o.client && !o.client->imageUrl.isEmpty() && !o.loyalty.clientGreetingMessage.isEmpty()
                         && o.loyalty.clientPointsTotal > 0, "client with photo, message and points");
                note(!o.client && !o.loyalty.anonymousQrData.isEmpty(), "anonymous with QR");
                note(o.loyalty.recommendations.size() == 3, "group of 3");
                note(o.loyalty.recommendations.size() == 1, "group of 1");
                // Both promotions must belong to the same order, and an "@" in the name is what
                // counts as markup.
                note(std::count_if(o.loyalty.promotions.begin(), o.loyalty.promotions.end(),
                                   [](const gs::Promotion &p) { return p.name.contains(QLatin1Char('@')); })
                         >= 2, "two promotions with markup");
                note(o.discountAmount.toString() != QLatin1String("0") && o.loyalty.orderPointsSpent > 0, "discount and points spent");
                // The unpaid and the paid payment screen are separate states, so a walkthrough has
                // to stop at the screen before the order is paid.
                note(c.isPaymentScreen() && !o.isPayed(), "payment screen");
                note(c.isPaymentScreen() && o.isPayed() && o.client && o.loyalty.orderPointsEarned > 0, "paid with points earned");
            }
        }
        // Duplicates in `seen` do no harm, since only presence is asked, and it does not matter
        // which scenario showed a state. The message names the first one missing.
        for (const char *state : {"split line", "quantity 2", "modifiers", "long name", "client with photo, message and points",
                                  "anonymous with QR", "group of 3", "group of 1", "two promotions with markup",
                                  "discount and points spent", "payment screen", "paid with points earned"})
            QVERIFY2(seen.contains(QString::fromLatin1(state)), state);
    }
};

// Runs with a core application only, so no display is needed. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_app_context.moc"
