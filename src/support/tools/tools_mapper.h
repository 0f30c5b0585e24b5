#pragma once

#include "../app_error.h"
#include "../json_serializable/json_writers.h"

#include <QColor>
#include <QString>
#include <optional>

namespace gs {

// A text that does not have the expected form (a colour that is not hexadecimal).
class FormatError : public AppError {
public:
    explicit FormatError(const QString &detail);
    // What was wrong, without the class name.
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

// Stateless conversions shared by models and views; registered in the service
// registry, and usable without it since nothing here has state.
class ToolsMapper {
public:
    // "#RRGGBB" and "RRGGBB" are opaque, "#AARRGGBB" and "AARRGGBB" keep their
    // alpha; other lengths are read as they stand (so "#FFF" is transparent).
    // Throws FormatError unless the digits are hexadecimal.
    static QColor asColor(const QString &text);
    // "#aarrggbb", lower case: the written form of a colour.
    static QString colorText(const QColor &color);

    // Numbers as themselves; any other value through its text with blanks
    // removed; a text that is not a finite decimal number gives nothing.
    static std::optional<double> asDoubleNullable(const std::optional<Json> &value);
    static std::optional<double> parseDouble(const QString &text);

    // Prices written from reals (loyalty points): truncated toward zero to
    // two places, then as the decimal forms below: 2.999 gives "2.99",
    // 1500.0 gives "1 500.00" and "1 500".
    static QString twoAfterDot(double value);
    static QString roundPrice_twoAfterDot(double value);
    static QString roundPrice_optionalDot(double value);

    // The no-break space between groups of three digits in every amount shown.
    static constexpr char16_t kGroupSeparator = u'\u00A0';

    // Shared by the decimal and the real forms, so both write amounts alike.
    // A plain number text ("-1234.5") with at least two fractional digits.
    static QString atLeastTwoAfterDot(QString plain);
    // `separator` before every fourth, seventh ... digit of the integer part
    // counted from its right end; a minus sign is not a digit.
    static QString groupedTwoAfterDot(const QString &twoAfterDot, QChar separator = QChar(kGroupSeparator));
    // Without a fraction of zeros: "1 234.00" gives "1 234".
    static QString withoutZeroFraction(const QString &grouped);

    // A counter's frame: `value` with exactly `precision` fractional digits,
    // `separator` between groups of three digits of every digit run followed
    // by complete groups, between `prefix` and `suffix`.
    static QString counterText(double value, int precision, const QString &separator, const QString &prefix = {},
                               const QString &suffix = {});
};

} // namespace gs
