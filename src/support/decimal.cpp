/*
 * Implements exact decimal arithmetic on a big integer and a count of fractional digits. Text is
 * scanned by tryParse, and its result, like that of addition and rounding, passes through the
 * constructor, which calls normalise to strip trailing fractional zeros. Equality relies on that
 * shortest form, because it compares the two fields directly. Operations on values of different
 * scale first multiply the one with the smaller scale by a power of ten, so no digit is lost.
 */
#include "decimal.h"

#include "json_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace gs {

namespace {

// No amount has thousands of digits. The cap keeps a hostile message from
// making the UI thread build and print numbers of unbounded size. It holds
// for the plain text of the value too ("1e4000" has 4001 digits), so that
// whatever is read can be written and read back.
constexpr std::int64_t kMaxTextLength = 4096;

Decimal::BigInt powerOfTen(std::uint32_t exponent)
{
    // Amounts have a handful of fractional digits: keep the common powers.
    static const auto table = [] {
        std::array<Decimal::BigInt, 40> powers;
        powers[0] = 1;
        for (std::size_t i = 1; i < powers.size(); ++i)
            powers[i] = powers[i - 1] * 10;
        return powers;
    }();
    if (exponent < table.size())
        return table[exponent];
    return boost::multiprecision::pow(Decimal::BigInt(10), exponent);
}

bool fitsInt64(const Decimal::BigInt &value)
{
    return value >= std::numeric_limits<std::int64_t>::min() && value <= std::numeric_limits<std::int64_t>::max();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits to an integer, eighteen at a time (fits in a 64-bit word).
void appendDigits(Decimal::BigInt &value, std::string_view digits)
{
    static const Decimal::BigInt chunkBase = powerOfTen(18);
    std::size_t at = 0;
    while (at < digits.size()) {
        const std::size_t take = std::min<std::size_t>(18, digits.size() - at);
        std::uint64_t chunk = 0;
        for (std::size_t i = 0; i < take; ++i)
            chunk = chunk * 10 + std::uint64_t(digits[at + i] - '0');
        // The shift follows the number of digits taken, not the size of the chunk, so leading
        // zeros keep their place. Twenty digits are added as a chunk of 18 and then one of 2, the
        // latter after multiplying by 100.
        value = take == 18 ? value * chunkBase + chunk : value * powerOfTen(std::uint32_t(take)) + chunk;
        at += take;
    }
}

} // namespace

Decimal::Decimal(BigInt unscaled, std::uint32_t scale) : m_unscaled(std::move(unscaled)), m_scale(scale)
{
    normalise();
}

// Restores the shortest form: 1250 with scale 2 (12.50) becomes 125 with scale 1. Zeros of the
// whole part stay, since both loops stop at scale 0: 1200 with scale 1 becomes 120. Zero gets
// scale 0, so 0.00 equals 0.
void Decimal::normalise()
{
    if (m_unscaled.is_zero()) {
        m_scale = 0;
        return;
    }
    if (m_scale > 0 && fitsInt64(m_unscaled)) {
        // The usual amount: machine arithmetic is much cheaper.
        auto small = m_unscaled.convert_to<std::int64_t>();
        const std::uint32_t before = m_scale;
        while (m_scale > 0 && small % 10 == 0) {
            small /= 10;
            --m_scale;
        }
        if (m_scale != before)
            m_unscaled = small;
        return;
    }
    while (m_scale > 0) {
        BigInt quotient;
        BigInt remainder;
        boost::multiprecision::divide_qr(m_unscaled, BigInt(10), quotient, remainder);
        if (!remainder.is_zero())
            break;
        m_unscaled = std::move(quotient);
        --m_scale;
    }
}

// Scans sign, digits, fraction and exponent in one pass, then joins all digits into one integer.
// "-0.05" gives digits 005 and scale 2, so -5 × 10^-2. "1.5E+3" gives 15 and a fractional count of
// 1 - 3 = -2, so 15 is multiplied by 100 and the scale becomes 0.
std::optional<Decimal> Decimal::tryParse(std::string_view text)
{
    if (text.empty() || text.size() > std::size_t(kMaxTextLength))
        return std::nullopt;
    std::size_t at = 0;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t intStart = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    const std::string_view intDigits = text.substr(intStart, at - intStart);
    std::string_view fracDigits;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fracStart = ++at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        fracDigits = text.substr(fracStart, at - fracStart);
    }
    // One side of the point may be empty, so ".5" and "5." pass, while "." and a lone sign do not.
    if (intDigits.empty() && fracDigits.empty())
        return std::nullopt;
    std::int64_t exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool expNegative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            expNegative = text[at] == '-';
            ++at;
        }
        const std::size_t expStart = at;
        while (at < text.size() && isDigit(text[at])) {
            exponent = exponent * 10 + (text[at] - '0');
            // Checked at every digit, so a long exponent is refused well before it could overflow
            // the 64-bit integer. Negative exponents have the same limit.
            if (exponent > kMaxTextLength)
                return std::nullopt;
            ++at;
        }
        if (at == expStart)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (at != text.size())
        return std::nullopt;
    // An upper bound of the plain text's length: sign, digits, point, and
    // the zeros an exponent adds on either side.
    const std::int64_t digits = std::int64_t(intDigits.size() + fracDigits.size());
    const std::int64_t fractional = std::int64_t(fracDigits.size()) - exponent;
    // fractional + 1 counts the zero before the point, and the 2 covers sign and point. "1e-7"
    // gives max(1, 8) + 2 = 10, enough for "0.0000001" with a sign; "1e4000" gives 1 + 2 + 4000 =
    // 4003 and still passes.
    if (std::max(digits, fractional + 1) + 2 + std::max<std::int64_t>(-fractional, 0) > kMaxTextLength)
        return std::nullopt;

    BigInt unscaled;
    if (digits <= 18) {
        std::uint64_t small = 0;
        for (const char c : intDigits)
            small = small * 10 + std::uint64_t(c - '0');
        for (const char c : fracDigits)
            small = small * 10 + std::uint64_t(c - '0');
        unscaled = small;
    } else {
        appendDigits(unscaled, intDigits);
        appendDigits(unscaled, fracDigits);
    }
    std::int64_t scale = fractional;
    // The scale is unsigned, so a surplus exponent has to be turned into real zeros of the
    // integer.
    if (scale < 0) {
        unscaled *= powerOfTen(std::uint32_t(-scale));
        scale = 0;
    }
    if (negative)
        unscaled = -unscaled;
    return Decimal(std::move(unscaled), std::uint32_t(scale));
}

Decimal Decimal::parse(std::string_view text)
{
    if (auto value = tryParse(text))
        return *std::move(value);
    // Only the first 64 bytes are quoted, which keeps the message short for long input.
    throw DecimalFormatError(QStringLiteral("not a decimal: %1").arg(QString::fromUtf8(text.data(), qsizetype(std::min(text.size(), std::size_t(64))))));
}

Decimal Decimal::parse(const QString &text)
{
    // The temporary string lives until the call returns, and the result keeps no view of it.
    return parse(std::string_view(text.toStdString()));
}

std::optional<Decimal> Decimal::tryFromJson(const nlohmann::ordered_json &json)
{
    return readDecimal(json);
}

Decimal Decimal::fromJson(const nlohmann::ordered_json &json)
{
    if (auto value = tryFromJson(json))
        return *std::move(value);
    throw DecimalFormatError(QStringLiteral("not a decimal"));
}

nlohmann::ordered_json Decimal::toJson() const
{
    return toStdString();
}

std::string Decimal::toStdString() const
{
    std::string digits;
    if (fitsInt64(m_unscaled)) {
        const std::int64_t small = m_unscaled.convert_to<std::int64_t>();
        // The magnitude of the smallest int64 does not fit in int64.
        const std::uint64_t magnitude = small < 0 ? 0 - std::uint64_t(small) : std::uint64_t(small);
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
        digits.assign(buffer, result.ptr);
    } else {
        digits = BigInt(boost::multiprecision::abs(m_unscaled)).str();
    }
    if (m_scale > 0) {
        // Pads so that at least one digit stands before the point: 5 with scale 2 gets 2 + 1 - 1 =
        // 2 zeros, "005", and then the point, "0.05". The sign comes last so that it is not
        // counted as a digit here.
        if (digits.size() <= m_scale)
            digits.insert(0, m_scale + 1 - digits.size(), '0');
        digits.insert(digits.size() - m_scale, 1, '.');
    }
    if (m_unscaled.sign() < 0)
        digits.insert(0, 1, '-');
    return digits;
}

QString Decimal::toString() const
{
    return QString::fromStdString(toStdString());
}

double Decimal::toDouble() const
{
    return std::strtod(toStdString().c_str(), nullptr);
}

Decimal Decimal::roundToWhole(int direction) const
{
    if (m_scale == 0)
        return *this;
    BigInt quotient;
    BigInt remainder;
    // Truncates toward zero; a remainder on the requested side moves one step.
    boost::multiprecision::divide_qr(m_unscaled, powerOfTen(m_scale), quotient, remainder);
    // The remainder carries the sign of the value. For -12.01, -1201 / 100 gives -12 and remainder
    // -1: floor (direction -1) moves on to -13, while ceil (direction 1) stays at -12.
    if (remainder.sign() == direction)
        quotient += direction;
    return Decimal(std::move(quotient), 0);
}

Decimal Decimal::floor() const
{
    return roundToWhole(-1);
}

Decimal Decimal::ceil() const
{
    return roundToWhole(1);
}

Decimal Decimal::operator-() const
{
    Decimal out = *this;
    // Changing the sign adds no trailing zero, so the shortest form holds without another
    // normalise.
    out.m_unscaled = -out.m_unscaled;
    return out;
}

// Works at the larger of the two scales: 0.5 + 0.25 is 5 × 10 + 25 = 75 with scale 2. The
// constructor then shortens sums such as 1.25 + 0.75, where 200 with scale 2 becomes 2.
Decimal Decimal::operator+(const Decimal &other) const
{
    if (m_scale == other.m_scale)
        return Decimal(m_unscaled + other.m_unscaled, m_scale);
    if (m_scale < other.m_scale)
        return Decimal(m_unscaled * powerOfTen(other.m_scale - m_scale) + other.m_unscaled, other.m_scale);
    return Decimal(m_unscaled + other.m_unscaled * powerOfTen(m_scale - other.m_scale), m_scale);
}

Decimal Decimal::operator-(const Decimal &other) const
{
    return *this + -other;
}

Decimal &Decimal::operator+=(const Decimal &other)
{
    return *this = *this + other;
}

Decimal &Decimal::operator-=(const Decimal &other)
{
    return *this = *this - other;
}

// Compares at the larger scale, so 1.5 against 1.25 is 150 against 125. Values in shortest form
// with different scales are never equal, which keeps this order in agreement with the defaulted
// ==.
std::strong_ordering Decimal::operator<=>(const Decimal &other) const
{
    int c = 0;
    if (m_scale == other.m_scale)
        c = m_unscaled.compare(other.m_unscaled);
    else if (m_scale < other.m_scale)
        c = (m_unscaled * powerOfTen(other.m_scale - m_scale)).compare(other.m_unscaled);
    else
        c = m_unscaled.compare(other.m_unscaled * powerOfTen(m_scale - other.m_scale));
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

} // namespace gs
