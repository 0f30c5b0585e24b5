#pragma once

#include "decimal.h"
#include "models/app_context.h"

#include <QString>

namespace gs {

// How amounts from the POS are written on the guest screens. Everything is
// computed on the exact decimal, so the guest reads the amount the POS sent;
// no value passes through a double. Stateless; registered in the registry.
class ToolsMapperDecimal {
public:
    // The value in its shortest exact form (no trailing fractional zeros).
    static Decimal roundDouble(const Decimal &value);
    // At least two fractional digits, never fewer digits than the value has:
    // 5 gives "5.00", 12.5 "12.50", 0.125 "0.125".
    static QString twoAfterDot(const Decimal &value);
    // As twoAfterDot, the integer part grouped in threes by no-break spaces.
    static QString roundPrice_twoAfterDot(const Decimal &value);
    // As roundPrice_twoAfterDot without a fraction of zeros: 1234 gives "1 234".
    static QString roundPrice_optionalDot(const Decimal &value);
    // 0 or 2: whether the value rounded half away from zero to cents has any.
    static int decimalPlaces(const Decimal &value);
    // To whole currency units by the POS's rule.
    static Decimal roundByRule(const Decimal &value, RoundingRule rule);
};

} // namespace gs
