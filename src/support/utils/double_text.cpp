/*
 * Formats a double as its shortest round-trip text, marking whole numbers with ".0".
 */
#include "double_text.h"

#include <charconv>

namespace gs {

QString doubleText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // The letter tests leave "1e+21", "inf" and "nan" without a suffix.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace gs
