/*
 * Checks decimal amounts from the way in to the way out: text or JSON becomes a Decimal, is added,
 * subtracted, compared or rounded, and is compared again as plain text. The tests are table
 * driven, with one run for each row of the slot ending in _data. In the two reading tables an
 * empty expectation means that the input has to be refused, both by the form that returns nothing
 * and by the one that throws. No state is shared, so the order of the tests does not matter.
 */
#include "decimal.h"

#include <QTest>

using gs::Decimal;

namespace {

// Parses by the throwing form, so a mistyped literal ends the test with an error instead of giving
// some other number.
Decimal dec(const char *text)
{
    return Decimal::parse(std::string_view(text));
}

} // namespace

class TestDecimal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Text in, plain text out; an empty expectation means "not a number".
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("integer") << "165" << "165";
        // Trailing zeros are not part of the value, so equal amounts print the same text.
        QTest::newRow("trailing zeros dropped") << "12.50" << "12.5";
        QTest::newRow("negative fraction") << "-0.05" << "-0.05";
        QTest::newRow("zero with fraction") << "0.000" << "0";
        // Zero has no sign; otherwise two equal amounts could print differently.
        QTest::newRow("negative zero") << "-0" << "0";
        QTest::newRow("leading dot") << ".5" << "0.5";
        QTest::newRow("trailing dot") << "5." << "5";
        QTest::newRow("plus sign") << "+7" << "7";
        QTest::newRow("leading zeros") << "007.10" << "7.1";
        QTest::newRow("exponent") << "1.5E+3" << "1500";
        // The exponent moves the point seven places to the left, and the result is written out in
        // full, never in exponent form.
        QTest::newRow("negative exponent") << "-1e-7" << "-0.0000001";
        QTest::newRow("eighteen digits") << "-99999999999999999.90" << "-99999999999999999.9";
        // Larger than 9223372036854775807, the largest signed 64-bit number, so it must neither
        // wrap nor lose digits.
        QTest::newRow("just beyond 64 bits") << "9999999999999999999.0" << "9999999999999999999";
        // Without the point and the last zero the digits are 9223372036854775808, one more than
        // the largest positive 64-bit number. They fit into 64 bits only together with the minus
        // sign.
        QTest::newRow("smallest 64-bit with fraction") << "-922337203685477580.80" << "-922337203685477580.8";
        QTest::newRow("beyond 64 bits") << "123456789012345678901234567890.000000000000000000001"
                                        << "123456789012345678901234567890.000000000000000000001";
        // Plain text of 4001 digits is still accepted, and parse() has to read that text back.
        QTest::newRow("long but readable back") << "1e4000" << QString(QLatin1Char('1')) + QString(4000, QLatin1Char('0'));
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("two dots") << "1.2.3" << "";
        // Blanks are not trimmed; a caller that may have them must remove them first.
        QTest::newRow("leading blank") << " 1" << "";
        QTest::newRow("trailing blank") << "1 " << "";
        QTest::newRow("sign only") << "-" << "";
        QTest::newRow("dot only") << "." << "";
        QTest::newRow("exponent without digits") << "1e" << "";
        QTest::newRow("comma") << "1,5" << "";
        QTest::newRow("hexadecimal") << "0x10" << "";
        QTest::newRow("NaN") << "NaN" << "";
        QTest::newRow("Infinity") << "Infinity" << "";
        QTest::newRow("huge exponent") << "1e99999" << "";
        // Written out, this is 11 followed by 4096 zeros, 4098 digits in all. The length of the
        // plain text counts, not just the size of the exponent.
        QTest::newRow("plain text too long to read back") << "11e4096" << "";
        QTest::newRow("tiny beyond the cap") << "1e-4096" << "";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto value = Decimal::tryParse(text.toStdString());
        // Both forms must agree on what is refused: tryParse returns nothing where parse throws.
        if (expected.isEmpty()) {
            QVERIFY(!value);
            QVERIFY_THROWS_EXCEPTION(gs::DecimalFormatError, Decimal::parse(text));
        } else {
            QVERIFY(value);
            QCOMPARE(value->toString(), expected);
            // The printed text has to lead back to an equal value, so storing an amount as text
            // loses nothing.
            QCOMPARE(Decimal::parse(value->toString()), *value);
        }
    }

    // A JSON value as an amount; an empty expectation means "not a decimal".
    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");

        // A JSON null counts as zero, while the empty string further down is refused.
        QTest::newRow("null") << QByteArray("null") << "0";
        QTest::newRow("integer") << QByteArray("15") << "15";
        QTest::newRow("real") << QByteArray("15.5") << "15.5";
        // The nearest double to 0.1 is slightly off. The conversion has to give the short text
        // that stands for that double, not its full binary expansion.
        QTest::newRow("real without binary noise") << QByteArray("0.1") << "0.1";
        // A different double from 0.3, so here the long tail belongs to the value and must not be
        // rounded away.
        QTest::newRow("real sum text") << QByteArray("0.30000000000000004") << "0.30000000000000004";
        QTest::newRow("real in exponent form") << QByteArray("1e21") << "1000000000000000000000";
        QTest::newRow("tiny real") << QByteArray("1e-7") << "0.0000001";
        QTest::newRow("smallest 64-bit") << QByteArray("-9223372036854775808") << "-9223372036854775808";
        // Above the signed 64-bit range, so it has to be taken as an unsigned number; by way of a
        // double the last digits would change.
        QTest::newRow("largest unsigned 64-bit") << QByteArray("18446744073709551615") << "18446744073709551615";
        QTest::newRow("string") << QByteArray("\"12.50\"") << "12.5";
        // 2^53 is 9007199254740992, and the next odd number has no double of its own. As a string
        // it never passes through one.
        QTest::newRow("string beyond 2^53") << QByteArray("\"9007199254740993\"") << "9007199254740993";
        QTest::newRow("empty string") << QByteArray("\"\"") << "";
        QTest::newRow("letters") << QByteArray("\"abc\"") << "";
        QTest::newRow("boolean") << QByteArray("true") << "";
        QTest::newRow("array") << QByteArray("[1]") << "";
        QTest::newRow("object") << QByteArray("{}") << "";
    }

    void fromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto parsed = nlohmann::ordered_json::parse(json.constData());
        if (expected.isEmpty()) {
            QVERIFY(!Decimal::tryFromJson(parsed));
            QVERIFY_THROWS_EXCEPTION(gs::DecimalFormatError, Decimal::fromJson(parsed));
        } else {
            const Decimal value = Decimal::fromJson(parsed);
            QCOMPARE(value.toString(), expected);
            // Written back as a string of the same text.
            QVERIFY(value.toJson() == nlohmann::ordered_json(expected.toStdString()));
        }
    }

    // Sums a double would get wrong come out exact.
    void arithmetic_data()
    {
        // The last column is the sign of a <=> b: -1, 0 or 1.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<int>("order");

        QTest::newRow("0.1 + 0.2") << "0.1" << "0.2" << "0.3" << "-0.1" << -1;
        QTest::newRow("beyond 2^53") << "9007199254740993" << "1" << "9007199254740994" << "9007199254740992" << 1;
        QTest::newRow("different scales") << "1.005" << "1" << "2.005" << "0.005" << 1;
        QTest::newRow("cancelling") << "12.34" << "-12.34" << "0" << "24.68" << 1;
        // Written scale plays no part in comparing: 1.50 and 1.5 are equal.
        QTest::newRow("equal at different written scales") << "1.50" << "1.5" << "3" << "0" << 0;
        QTest::newRow("negative against positive") << "-1" << "0.5" << "-0.5" << "-1.5" << -1;
        // The carry from .99 + .01 runs through twenty nines and adds a digit, beyond what 64 bits
        // can hold.
        QTest::newRow("large with fraction") << "99999999999999999999.99" << "0.01" << "100000000000000000000"
                                             << "99999999999999999999.98" << 1;
    }

    void arithmetic()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, sum);
        QFETCH(QString, difference);
        QFETCH(int, order);
        const Decimal x = Decimal::parse(a);
        const Decimal y = Decimal::parse(b);
        QCOMPARE((x + y).toString(), sum);
        QCOMPARE((x - y).toString(), difference);
        // Compares by value as well as by text, so a sum must also equal the same number read
        // directly.
        QCOMPARE(x + y, Decimal::parse(sum));
        const auto cmp = x <=> y;
        QCOMPARE(cmp < 0 ? -1 : cmp > 0 ? 1 : 0, order);
        QCOMPARE(x == y, order == 0);
        // Adding and taking away the same amount has to end exactly at the start, whatever the two
        // scales are.
        Decimal acc = x;
        acc += y;
        acc -= y;
        QCOMPARE(acc, x);
    }

    // Floor goes towards minus infinity, not towards zero: -12.01 becomes -13, and its ceiling is
    // -12. Whole numbers stay as they are in both directions.
    void floorCeil_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<QString>("ceil");

        QTest::newRow("positive fraction") << "12.99" << "12" << "13";
        QTest::newRow("just above whole") << "12.01" << "12" << "13";
        QTest::newRow("negative fraction") << "-12.01" << "-13" << "-12";
        QTest::newRow("negative near whole") << "-12.99" << "-13" << "-12";
        QTest::newRow("whole") << "5" << "5" << "5";
        // The ceiling is a plain 0, without the minus sign of its source.
        QTest::newRow("negative half") << "-0.5" << "-1" << "0";
        QTest::newRow("small positive") << "0.001" << "0" << "1";
        QTest::newRow("beyond 64 bits") << "123456789012345678901234.5" << "123456789012345678901234"
                                        << "123456789012345678901235";
    }

    void floorCeil()
    {
        QFETCH(QString, value);
        QFETCH(QString, floor);
        QFETCH(QString, ceil);
        const Decimal d = Decimal::parse(value);
        QCOMPARE(d.floor().toString(), floor);
        QCOMPARE(d.ceil().toString(), ceil);
    }

    void toDoubleIsNearest()
    {
        QCOMPARE(dec("12.5").toDouble(), 12.5);
        QCOMPARE(dec("0.1").toDouble(), 0.1);
        QCOMPARE(dec("-1234.05").toDouble(), -1234.05);
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
