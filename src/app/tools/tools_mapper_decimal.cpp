/*
 * Formats exact decimal amounts by passing their text through a chain: at least two fractional
 * digits, then grouped thousands, then an all-zero fraction dropped. Number checks and rounding
 * work on the decimal itself, so no step goes through a double.
 */
#include "tools_mapper_decimal.h"

#include "tools/tools_mapper.h"

namespace gs {

Decimal ToolsMapperDecimal::roundDouble(const Decimal &value)
{
    // Decimal keeps every value in its shortest form already.
    return value;
}

QString ToolsMapperDecimal::twoAfterDot(const Decimal &value)
{
    return ToolsMapper::atLeastTwoAfterDot(roundDouble(value).toString());
}

QString ToolsMapperDecimal::roundPrice_twoAfterDot(const Decimal &value)
{
    // For example, 1234.5 becomes "1234.50" and then "1 234.50".
    return ToolsMapper::groupedTwoAfterDot(twoAfterDot(value));
}

QString ToolsMapperDecimal::roundPrice_optionalDot(const Decimal &value)
{
    return ToolsMapper::withoutZeroFraction(roundPrice_twoAfterDot(value));
}

int ToolsMapperDecimal::decimalPlaces(const Decimal &value)
{
    using BigInt = Decimal::BigInt;
    // The value in cents, halves away from zero.
    BigInt cents = value.unscaled();
    // A value with two or fewer decimals scales up exactly: 12.5 is 125 at scale 1, so 1250 cents,
    // and the result is 2.
    if (value.scale() <= 2) {
        for (std::uint32_t i = value.scale(); i < 2; ++i)
            cents *= 10;
    } else {
        BigInt divisor = 1;
        for (std::uint32_t i = 2; i < value.scale(); ++i)
            divisor *= 10;
        // Rounding uses the magnitude so that halves move away from zero on both sides; the lost
        // sign does not affect the final test. For 0.995 the divisor is 10, 99 remainder 5 rounds
        // up to 100 cents, and the result is 0.
        const BigInt magnitude = boost::multiprecision::abs(cents);
        BigInt rounded = magnitude / divisor;
        if ((magnitude % divisor) * 2 >= divisor)
            rounded += 1;
        cents = rounded;
    }
    return cents % 100 == 0 ? 0 : 2;
}

Decimal ToolsMapperDecimal::roundByRule(const Decimal &value, RoundingRule rule)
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

} // namespace gs
