#pragma once

#include "decimal.h"
#include "models/app_context.h"

#include <QString>

// Every amount a guest reads is written here: prices, discounts, totals and
// points, and the frames of the counters that roll to them. Amounts from the
// POS are computed on the exact decimal it sent, so the guest reads that
// amount; no value passes through a double. Points arrive as reals and are
// truncated toward zero to cents first.
namespace gs::money {

// The no-break space between groups of three digits in every amount shown.
inline constexpr char16_t kGroupSeparator = u'\u00A0';

// The currency after an amount, drawn beside it: " ₽".
QString suffix();
// The same inside one text, where a line break must not part them: "\u00A0₽".
QString joinedSuffix();

// At least two fractional digits, never fewer digits than the value has:
// 5 gives "5.00", 12.5 "12.50", 0.125 "0.125".
QString twoAfterDot(const Decimal &value);
// As twoAfterDot, the integer part grouped in threes: "1 234.50".
QString grouped(const Decimal &value);
// As grouped without a fraction of zeros: 1234 gives "1 234", 12.5 "12.50".
QString groupedWhole(const Decimal &value);
// 0 or 2: whether the value rounded half away from zero to cents has any.
int places(const Decimal &value);
// To whole currency units by the POS's rule.
Decimal roundByRule(const Decimal &value, RoundingRule rule);
// Spent points as the amount they take off the total: the real written
// with two decimals, as the POS shows it.
Decimal pointsAmount(double points);

// Reals (loyalty points): truncated toward zero to two places, then as the
// decimal forms above: 2.999 gives "2.99", 1500.0 "1 500.00" and "1 500".
QString twoAfterDot(double value);
QString grouped(double value);
QString groupedWhole(double value);

// A counter's frame: `value` with exactly `precision` fractional digits,
// `separator` between groups of three digits of every digit run followed by
// complete groups, between `prefix` and `suffix`.
QString counterText(double value, int precision, const QString &separator, const QString &prefix, const QString &suffix);
// The text a counter rests on: `value` rounded half away from zero to
// exactly `precision` fractional digits, exact however many digits it has,
// its integer part grouped by `separator`, between `prefix` and `suffix`.
// For an amount a double holds, the same text as its last frame.
QString counterText(const Decimal &value, int precision, const QString &separator, const QString &prefix, const QString &suffix);
// Whether a counter may count to or from `value` through reals: at
// `precision` its digits stand below 2^53, so the real is the amount itself
// and not a neighbour of it (nor infinity).
bool countsExactly(const Decimal &value, int precision);

} // namespace gs::money
