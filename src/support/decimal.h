#pragma once

#include "app_error.h"

#include <QString>
#include <boost/multiprecision/cpp_int.hpp>
#include <compare>
#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace gs {

// A text or JSON value that does not hold a decimal number.
class DecimalFormatError : public AppError {
public:
    using AppError::AppError;
};

// An exact decimal of any size: an unscaled integer and the count of its
// fractional digits. Amounts from the POS are shown as sent, so they never
// pass through binary floating point; only animations ask for `toDouble`.
//
// Values are kept in their shortest form (no trailing fractional zeros), so
// 12.50 and 12.5 are the same value with the same text.
class Decimal {
public:
    using BigInt = boost::multiprecision::cpp_int;

    Decimal() = default;
    // Whole numbers only: a double carries binary noise, so it goes through
    // its shortest text (`fromJson`) instead.
    template<std::integral I>
    explicit Decimal(I value) : m_unscaled(value)
    {
    }
    // unscaled × 10^-scale; a negative scale is not allowed.
    Decimal(BigInt unscaled, std::uint32_t scale);

    // Plain or exponent notation: optional sign, digits with an optional
    // ".", optional exponent ("12.5", "-0.05", ".5", "1e-7", "1.5E+3").
    // Blanks, "NaN" and "Infinity" are not numbers.
    static std::optional<Decimal> tryParse(std::string_view text);
    // As tryParse; throws DecimalFormatError for text that is not a number.
    static Decimal parse(std::string_view text);
    static Decimal parse(const QString &text);

    // A JSON value as an amount, by the rules of `readDecimal` (json_reader.h).
    static std::optional<Decimal> tryFromJson(const nlohmann::ordered_json &json);
    static Decimal fromJson(const nlohmann::ordered_json &json);
    // Written as a JSON string holding `toString()`.
    nlohmann::ordered_json toJson() const;

    // Plain notation, never an exponent: "-1234.05", "0.000001", "0".
    std::string toStdString() const;
    QString toString() const;
    // Nearest double; for animated counters only, never for shown amounts.
    double toDouble() const;

    const BigInt &unscaled() const { return m_unscaled; }
    std::uint32_t scale() const { return m_scale; }
    int sign() const { return m_unscaled.sign(); }
    bool isZero() const { return m_unscaled.is_zero(); }
    bool isInteger() const { return m_scale == 0; }

    // The largest whole number not greater than this (-12.01 gives -13).
    Decimal floor() const;
    // The smallest whole number not smaller than this (-12.99 gives -12).
    Decimal ceil() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal &operator+=(const Decimal &other);
    Decimal &operator-=(const Decimal &other);

    bool operator==(const Decimal &other) const = default;
    std::strong_ordering operator<=>(const Decimal &other) const;

private:
    void normalise();
    // Floor for direction -1, ceiling for +1.
    Decimal roundToWhole(int direction) const;

    BigInt m_unscaled;
    std::uint32_t m_scale = 0;
};

} // namespace gs
