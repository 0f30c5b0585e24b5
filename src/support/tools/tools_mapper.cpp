#include "tools_mapper.h"

#include <QRegularExpression>
#include <charconv>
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
    return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0'));
}

std::optional<double> ToolsMapper::asDoubleNullable(const std::optional<Json> &value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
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
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString ToolsMapper::atLeastTwoAfterDot(QString plain)
{
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return plain + QStringLiteral(".00");
    if (plain.size() - dot - 1 == 1)
        plain += QLatin1Char('0');
    return plain;
}

QString ToolsMapper::groupedTwoAfterDot(const QString &twoAfterDot, QChar separator)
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
        if (i > 0 && fromRight % 3 == 0)
            grouped += separator;
        grouped += integer.at(i);
    }
    return dot < 0 ? grouped : grouped + twoAfterDot.mid(dot);
}

QString ToolsMapper::withoutZeroFraction(const QString &grouped)
{
    const qsizetype dot = grouped.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return grouped;
    const QStringView fraction = QStringView(grouped).mid(dot + 1);
    if (fraction == u"0" || fraction == u"00")
        return grouped.left(dot);
    return grouped;
}

QString ToolsMapper::twoAfterDot(double value)
{
    double truncated = std::trunc(value * 100) / 100;
    if (truncated == 0)
        truncated = 0.0; // -0.001 is written "0.00", not "-0.00"
    // Fixed notation, shortest digits that read back: never an exponent.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, truncated, std::chars_format::fixed);
    return atLeastTwoAfterDot(QString::fromLatin1(buffer, result.ptr - buffer));
}

QString ToolsMapper::roundPrice_twoAfterDot(double value)
{
    return groupedTwoAfterDot(twoAfterDot(value));
}

QString ToolsMapper::roundPrice_optionalDot(double value)
{
    return withoutZeroFraction(roundPrice_twoAfterDot(value));
}

QString ToolsMapper::counterText(double value, int precision, const QString &separator, const QString &prefix,
                                 const QString &suffix)
{
    static const QRegularExpression groups(QStringLiteral(R"((\d{1,3})(?=(\d{3})+(?!\d)))"));
    QString number = QString::number(value, 'f', std::max(precision, 0));
    number.replace(groups, QStringLiteral("\\1") + QString(separator).replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
    return prefix + number + suffix;
}

} // namespace gs
