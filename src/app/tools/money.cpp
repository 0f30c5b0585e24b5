/*
 * Turns money values into display text: padded to two decimals, grouped in threes, stripped of a
 * zero fraction, or framed as a counter between a prefix and a suffix. The plain formatters chain,
 * each working on the text of the one before, and the Decimal and double versions share the same
 * text helpers. They differ at the start: a Decimal keeps all its digits, while a double is first
 * cut to two decimals. Counters and the precision checks go through a scaled whole number instead,
 * except for the double counter, which groups by pattern.
 */
#include "money.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace gs::money {

namespace {

const QChar kSign(0x20BD);

// A plain number text ("-1234.5") with at least two fractional digits.
QString atLeastTwoAfterDot(QString plain)
{
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return plain + QStringLiteral(".00");
    // "12.5" has one digit after the dot and becomes "12.50"; "12.345" keeps its third digit, as
    // nothing is rounded here.
    if (plain.size() - dot - 1 == 1)
        plain += QLatin1Char('0');
    return plain;
}

// A separator before every fourth, seventh ... digit of the integer part
// counted from its right end; a minus sign is not a digit.
QString groupedTwoAfterDot(const QString &twoAfterDot)
{
    const qsizetype dot = twoAfterDot.indexOf(QLatin1Char('.'));
    QString integer = dot < 0 ? twoAfterDot : twoAfterDot.left(dot);
    // The sign stays on its digits: -123 is "-123", never "- 123".
    const bool negative = integer.startsWith(QLatin1Char('-'));
    if (negative)
        integer.remove(0, 1);
    QString grouped = negative ? QStringLiteral("-") : QString();
    grouped.reserve(integer.size() + integer.size() / 3 + 2);
    for (qsizetype i = 0; i < integer.size(); ++i) {
        const qsizetype fromRight = integer.size() - i;
        // For "1234567" the separator falls before "2" (six digits left) and "5" (three left); i >
        // 0 keeps "123" from starting with one.
        if (i > 0 && fromRight % 3 == 0)
            grouped += QChar(kGroupSeparator);
        grouped += integer.at(i);
    }
    return dot < 0 ? grouped : grouped + twoAfterDot.mid(dot);
}

// `value` × 10^places, rounded half away from zero to a whole number.
Decimal::BigInt scaledTo(const Decimal &value, std::uint32_t places)
{
    using BigInt = Decimal::BigInt;
    BigInt scaled = value.unscaled();
    if (value.scale() <= places) {
        for (std::uint32_t i = value.scale(); i < places; ++i)
            scaled *= 10;
        return scaled;
    }
    BigInt divisor = 1;
    for (std::uint32_t i = places; i < value.scale(); ++i)
        divisor *= 10;
    // Dividing the magnitude makes halves move away from zero on both sides: 1.005 at two places
    // is 1005 / 10, remainder 5, so 101, and -1.005 gives -101.
    const BigInt magnitude = boost::multiprecision::abs(scaled);
    BigInt rounded = magnitude / divisor;
    if ((magnitude % divisor) * 2 >= divisor)
        rounded += 1;
    return scaled.sign() < 0 ? BigInt(-rounded) : rounded;
}

// Without a fraction of zeros: "1 234.00" gives "1 234".
QString withoutZeroFraction(const QString &grouped)
{
    const qsizetype dot = grouped.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return grouped;
    const QStringView fraction = QStringView(grouped).mid(dot + 1);
    // Only these two forms are dropped, so "12.50" and "12.004" stay whole.
    if (fraction == u"0" || fraction == u"00")
        return grouped.left(dot);
    return grouped;
}

} // namespace

QString suffix()
{
    return QString(QLatin1Char(' ')) + kSign;
}

QString joinedSuffix()
{
    // The no-break space keeps the sign on the amount's line, where the plain space of suffix()
    // allows a wrap.
    return QString(QChar(0x00A0)) + kSign;
}

QString twoAfterDot(const Decimal &value)
{
    // Decimal keeps every value in its shortest form already.
    return atLeastTwoAfterDot(value.toString());
}

QString grouped(const Decimal &value)
{
    return groupedTwoAfterDot(twoAfterDot(value));
}

QString groupedWhole(const Decimal &value)
{
    return withoutZeroFraction(grouped(value));
}

int places(const Decimal &value)
{
    // The value in cents, halves away from zero.
    return scaledTo(value, 2) % 100 == 0 ? 0 : 2;
}

Decimal roundByRule(const Decimal &value, RoundingRule rule)
{
    switch (rule) {
    case RoundingRule::down:
        return value.floor();
    case RoundingRule::up:
        return value.ceil();
    case RoundingRule::none:
        break;
    }
    return value;
}

Decimal pointsAmount(double points)
{
    // Going through two-decimal text drops binary noise: 0.1 + 0.2 arrives as "0.30".
    return Decimal::parse(QString::number(points, 'f', 2));
}

QString twoAfterDot(double value)
{
    // Cuts instead of rounding: 1.999 becomes 1.99.
    double truncated = std::trunc(value * 100) / 100;
    if (truncated == 0)
        truncated = 0.0; // -0.001 is written "0.00", not "-0.00"
    // Fixed notation, shortest digits that read back: never an exponent.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, truncated, std::chars_format::fixed);
    return atLeastTwoAfterDot(QString::fromLatin1(buffer, result.ptr - buffer));
}

QString grouped(double value)
{
    return groupedTwoAfterDot(twoAfterDot(value));
}

QString groupedWhole(double value)
{
    return withoutZeroFraction(grouped(value));
}

QString counterText(const Decimal &value, int precision, const QString &separator, const QString &prefix, const QString &suffix)
{
    const std::uint32_t places = std::uint32_t(std::max(precision, 0));
    const Decimal::BigInt scaled = scaledTo(value, places);
    QString digits = QString::fromStdString(Decimal::BigInt(boost::multiprecision::abs(scaled)).str());
    // Pads so that at least one digit stands before the dot: 0.05 at two places is "5", then
    // "005", which splits into "0" and "05".
    if (digits.size() <= qsizetype(places))
        digits = QString(qsizetype(places) + 1 - digits.size(), QLatin1Char('0')) + digits;
    const QString integer = digits.left(digits.size() - qsizetype(places));
    QString out = prefix;
    out.reserve(prefix.size() + integer.size() + integer.size() / 3 * separator.size() + qsizetype(places) + 2 + suffix.size());
    // The sign is taken after rounding, so -0.004 at two places prints "0.00" without a minus.
    if (scaled.sign() < 0)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += separator;
        out += integer.at(i);
    }
    if (places > 0)
        out += QLatin1Char('.') + digits.right(qsizetype(places));
    return out + suffix;
}

bool countsExactly(const Decimal &value, int precision)
{
    // Below 2^53 a double holds every whole number exactly; at two places that allows values up to
    // about 90 trillion.
    static const Decimal::BigInt kExact = Decimal::BigInt(1) << 53;
    return boost::multiprecision::abs(scaledTo(value, std::uint32_t(std::max(precision, 0)))) < kExact;
}

QString counterText(double value, int precision, const QString &separator, const QString &prefix, const QString &suffix)
{
    static const QRegularExpression groups(QStringLiteral(R"((\d{1,3})(?=(\d{3})+(?!\d)))"));
    QString number = QString::number(value, 'f', std::max(precision, 0));
    number.replace(groups, QStringLiteral("\\1") + QString(separator).replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
    return prefix + number + suffix;
}

} // namespace gs::money
