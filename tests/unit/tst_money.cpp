// How amounts are written on the guest screens: exact decimals grouped by
// no-break spaces, points from reals truncated to cents, the counters' frames
// grouped like every other amount.
#include "tools/money.h"

#include <QTest>

using namespace gs;

namespace {
// Both the separator handed to counterText and the character that grouped() writes into expected
// texts, so the two sides of a comparison cannot drift apart.
const QString nbsp = QString(QChar(0x00A0));
// Takes the text by value, so replace() edits a copy and the fetched row stays as it was.
// "1_234.50" gets one no-break space after the 1; a text without "_" comes back unchanged.
QString grouped(QString text)
{
    return text.replace(QLatin1Char('_'), nbsp);
}
} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". A row must
// stream its values in the order and with the types of the addColumn calls, and QFETCH must repeat
// those names and types, or the run aborts.
class TstMoney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decimals_data()
    {
        // One amount and its three written forms. optionalDot differs from grouped only for whole
        // amounts: 1234 loses its ".00", while 12.5 still gets both digits.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("twoAfterDot");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("optionalDot");
        // "_" stands for the no-break space.
        QTest::newRow("0") << "0" << "0.00" << "0.00" << "0";
        QTest::newRow("5") << "5" << "5.00" << "5.00" << "5";
        QTest::newRow("12.5") << "12.5" << "12.50" << "12.50" << "12.50";
        // The trailing zero of the sent text makes no difference: "12.5" and "12.50" end up
        // written alike.
        QTest::newRow("12.50 as sent") << "12.50" << "12.50" << "12.50" << "12.50";
        QTest::newRow("99.99") << "99.99" << "99.99" << "99.99" << "99.99";
        QTest::newRow("1234") << "1234" << "1234.00" << "1_234.00" << "1_234";
        QTest::newRow("1234567.1") << "1234567.1" << "1234567.10" << "1_234_567.10" << "1_234_567.10";
        // For a Decimal two digits are the least, not the most: 12.5 is padded to 12.50, but the
        // third digit of 0.125 is neither rounded nor cut.
        QTest::newRow("0.125 keeps its digits") << "0.125" << "0.125" << "0.125" << "0.125";
        QTest::newRow("1.5") << "1.5" << "1.50" << "1.50" << "1.50";
        QTest::newRow("1000000") << "1000000" << "1000000.00" << "1_000_000.00" << "1_000_000";
        QTest::newRow("beyond a double") << "12345678901234567890.05" << "12345678901234567890.05"
                                         << "12_345_678_901_234_567_890.05" << "12_345_678_901_234_567_890.05";
        QTest::newRow("exponent text") << "1.5E+3" << "1500.00" << "1_500.00" << "1_500";
        // The sign stays on its digits however many there are.
        QTest::newRow("-123") << "-123" << "-123.00" << "-123.00" << "-123";
        // With six digits, a sign counted as a digit would put a separator straight after it, as
        // in "-_123_456.50".
        QTest::newRow("-123456.5") << "-123456.5" << "-123456.50" << "-123_456.50" << "-123_456.50";
        QTest::newRow("-1234") << "-1234" << "-1234.00" << "-1_234.00" << "-1_234";
    }

    void decimals()
    {
        QFETCH(QString, value);
        QFETCH(QString, twoAfterDot);
        QFETCH(QString, grouped);
        QFETCH(QString, optionalDot);
        const Decimal d = Decimal::parse(value);
        QCOMPARE(money::twoAfterDot(d), twoAfterDot);
        // The fetched column hides the helper of the same name, hence the "::". The twoAfterDot
        // text above has no separators, so it is compared as it stands.
        QCOMPARE(money::grouped(d), ::grouped(grouped));
        QCOMPARE(money::groupedWhole(d), ::grouped(optionalDot));
    }

    // The answer is 0 or 2, never 1, and is taken after rounding to cents: 99.999 becomes 100.00
    // and needs none, 99.5 needs two, and 0.0049 becomes 0.00 and needs none.
    void decimalPlaces_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::newRow("100") << "100" << 0;
        QTest::newRow("99.999 rounds up to whole") << "99.999" << 0;
        QTest::newRow("99.996") << "99.996" << 0;
        QTest::newRow("99.5") << "99.5" << 2;
        QTest::newRow("0.01") << "0.01" << 2;
        QTest::newRow("0.005 half away from zero") << "0.005" << 2;
        QTest::newRow("-0.005 half away from zero") << "-0.005" << 2;
        QTest::newRow("0.0049") << "0.0049" << 0;
        QTest::newRow("-12.999") << "-12.999" << 0;
    }

    void decimalPlaces()
    {
        QFETCH(QString, value);
        QFETCH(int, places);
        QCOMPARE(money::places(Decimal::parse(value)), places);
    }

    // down goes to the lower number and up to the higher one, not toward or away from zero. That
    // is why -12.01 goes down to -13 and -12.99 goes up to -12.
    void roundByRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<RoundingRule>("rule");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("down 12.99") << "12.99" << RoundingRule::down << "12";
        QTest::newRow("down -12.01") << "-12.01" << RoundingRule::down << "-13";
        QTest::newRow("up 12.01") << "12.01" << RoundingRule::up << "13";
        QTest::newRow("up -12.99") << "-12.99" << RoundingRule::up << "-12";
        QTest::newRow("up whole") << "12" << RoundingRule::up << "12";
        QTest::newRow("none") << "12.345" << RoundingRule::none << "12.345";
    }

    void roundByRule()
    {
        QFETCH(QString, value);
        QFETCH(RoundingRule, rule);
        QFETCH(QString, rounded);
        QCOMPARE(money::roundByRule(Decimal::parse(value), rule), Decimal::parse(rounded));
    }

    // Unlike a Decimal, a real is cut to two digits toward zero: 2.999 gives 2.99, and -2.999
    // gives -2.99 rather than -3.00.
    void reals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("twoAfterDot");
        QTest::addColumn<QString>("optionalDot");
        QTest::newRow("150.0") << 150.0 << "150.00" << "150";
        QTest::newRow("12.5") << 12.5 << "12.50" << "12.50";
        QTest::newRow("2.999 truncates") << 2.999 << "2.99" << "2.99";
        QTest::newRow("-2.999 toward zero") << -2.999 << "-2.99" << "-2.99";
        QTest::newRow("1500.0") << 1500.0 << "1500.00" << "1_500";
        // Cutting leaves a negative zero here; its sign has to go, or the guest would read
        // "-0.00".
        QTest::newRow("-0.001 has no sign") << -0.001 << "0.00" << "0";
        QTest::newRow("1e16 without exponent") << 1e16 << "10000000000000000.00" << "10_000_000_000_000_000";
    }

    void reals()
    {
        QFETCH(double, value);
        QFETCH(QString, twoAfterDot);
        QFETCH(QString, optionalDot);
        QCOMPARE(money::twoAfterDot(value), twoAfterDot);
        QCOMPARE(money::groupedWhole(value), grouped(optionalDot));
    }

    // The total is grouped like the cost row above it, so "." is only ever
    // the decimal point: 1234.5 never reads as "1.234.50".
    void counterFrames_data()
    {
        // The separator is the caller's choice, so the rows use both the no-break and the plain
        // space.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("text");
        QTest::newRow("total 1234.5") << 1234.5 << 2 << nbsp << "" << " ₽" << grouped("1_234.50 ₽");
        QTest::newRow("total 12345") << 12345.0 << 0 << nbsp << "" << " ₽" << grouped("12_345 ₽");
        QTest::newRow("total 99.99") << 99.99 << 2 << nbsp << "" << " ₽" << "99.99 ₽";
        QTest::newRow("discount 1500") << 1500.0 << 0 << " " << "\u2014" << "" << "\u20141 500";
        QTest::newRow("discount 150") << 150.0 << 0 << " " << "\u2014" << "" << "\u2014150";
        QTest::newRow("points 1500") << 1500.0 << 0 << " " << "+ " << "" << "+ 1 500";
        QTest::newRow("points 0") << 0.0 << 0 << " " << "" << "" << "0";
        QTest::newRow("a million while counting") << 1234567.25 << 2 << nbsp << "" << "" << grouped("1_234_567.25");
    }

    void counterFrames()
    {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(QString, separator);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, text);
        QCOMPARE(money::counterText(value, precision, separator, prefix, suffix), text);
    }

    // The text a counter rests on comes from the exact decimal, however many
    // digits it has; for an amount a real holds it is the last frame's.
    void counterRests_data()
    {
        // counts tells whether the amount, taken in units of its last shown digit, stays below
        // 2^53, up to which a double holds every whole number.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("counts");
        QTest::newRow("a normal total") << "1234.5" << 2 << "" << grouped("1_234.50 ₽") << true;
        QTest::newRow("thirty digits") << "123456789012345678901234567891" << 0 << ""
                                       << grouped("123_456_789_012_345_678_901_234_567_891 ₽") << false;
        QTest::newRow("thirty digits and cents") << "123456789012345678901234567891.55" << 2 << ""
                                                 << grouped("123_456_789_012_345_678_901_234_567_891.55 ₽") << false;
        QTest::newRow("2^53 + 1") << "9007199254740993" << 0 << "" << grouped("9_007_199_254_740_993 ₽") << false;
        QTest::newRow("2^53 - 1 still counts") << "9007199254740991" << 0 << "" << grouped("9_007_199_254_740_991 ₽") << true;
        // With two places the limit applies to cents: 90071992547409.92 is 9007199254740992 cents,
        // exactly 2^53, and that already does not count.
        QTest::newRow("2^53 cents do not") << "90071992547409.92" << 2 << "" << grouped("90_071_992_547_409.92 ₽") << false;
        // 320 nines lie beyond the largest double, so a real would be infinite. The expected text
        // is 2 digits plus 106 groups of 3, which makes 320.
        QTest::newRow("320 digits") << QString(320, QLatin1Char('9')) << 0 << ""
                                    << grouped(QStringLiteral("99") + QStringLiteral("_999").repeated(106) + QStringLiteral(" ₽")) << false;
        // Counts, yet has three digits for two places, so the last check of counterRests() skips
        // it: the exact text rounds the half cent up, which a frame made from a real need not do.
        QTest::newRow("half a cent away from zero") << "12.345" << 2 << "" << "12.35 ₽" << true;
        QTest::newRow("negative, grouped after its sign") << "-1234.005" << 2 << "" << grouped("-1_234.01 ₽") << true;
        QTest::newRow("under half rounds to a plain zero") << "-0.004" << 2 << "" << "0.00 ₽" << true;
        QTest::newRow("a discount") << "1500" << 0 << "\u2014" << grouped("\u20141_500 ₽") << true;
    }

    void counterRests()
    {
        QFETCH(QString, value);
        QFETCH(int, precision);
        QFETCH(QString, prefix);
        QFETCH(QString, text);
        QFETCH(bool, counts);
        const Decimal amount = Decimal::parse(value);
        // The Decimal overload is under test here; the check at the end calls the double overload
        // with the same arguments and expects the same text.
        QCOMPARE(money::counterText(amount, precision, nbsp, prefix, QStringLiteral(" ₽")), text);
        QCOMPARE(money::countsExactly(amount, precision), counts);
        // An amount a real holds, with no more digits than shown, rests where
        // its last frame stood.
        if (counts && amount.scale() <= std::uint32_t(precision))
            QCOMPARE(money::counterText(amount.toDouble(), precision, nbsp, prefix, QStringLiteral(" ₽")), text);
    }
};

// Only texts and numbers are handled, no fonts or colours, so an application object without a GUI
// is enough.
QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
