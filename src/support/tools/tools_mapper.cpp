/*
 * Converts text or JSON values to colours and numbers, rejecting malformed input with a
 * FormatError for colours and an empty optional for numbers.
 */
#include "tools_mapper.h"

#include <QRegularExpression>
#include <cmath>

namespace gs {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

FormatError::FormatError(const QString &detail)
    : AppError(QStringLiteral("FormatError message[%1]").arg(detail)), m_detail(detail)
{
}

QColor ToolsMapper::asColor(const QString &text)
{
    // Six or seven characters are taken as a colour without alpha, so ff goes in front before the
    // # is cut out: "#336699" becomes "ff#336699", then "ff336699".
    QString digits = (text.size() == 6 || text.size() == 7) ? QStringLiteral("ff") + text : text;
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    if (digits.isEmpty())
        throw FormatError(QStringLiteral("not a hexadecimal colour \"%1\"").arg(text));
    // Only the low 32 bits count, so longer texts keep their last eight digits.
    quint32 value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            throw FormatError(QStringLiteral("not a hexadecimal colour \"%1\"").arg(text));
        value = (value << 4) | quint32(digit);
    }
    return QColor::fromRgba(value);
}

QString ToolsMapper::colorText(const QColor &color)
{
    // rgba() puts alpha in the top byte; padding to eight digits keeps leading zeros, so fully
    // transparent blue is written "#000000ff".
    return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0'));
}

std::optional<double> ToolsMapper::asDoubleNullable(const std::optional<Json> &value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    // dump() gives a boolean, array or object its JSON text, which the pattern in parseDouble()
    // rejects; the string "1 920.5" loses its blank and gives 1920.5.
    const QString text = value->is_string() ? qStringOf(value->get_ref<const std::string &>()) : qStringOf(value->dump());
    return parseDouble(QString(text).remove(QLatin1Char(' ')));
}

std::optional<double> ToolsMapper::parseDouble(const QString &text)
{
    // Plain decimal notation only: no hexadecimal, no "inf" or "nan", whose
    // written form would not read back.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    // The pattern lets "1e999" through, but it is too large for a double and gives nothing.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace gs
