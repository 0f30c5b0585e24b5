#include "json_parse_failure.h"

#include <algorithm>

namespace gs {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

JsonParseFailure JsonParseFailure::of(const QByteArray &text, const nlohmann::json::exception &error)
{
    JsonParseFailure out;
    const auto *parseError = dynamic_cast<const nlohmann::json::parse_error *>(&error);
    if (!parseError) {
        out.kind = Kind::NumberOutOfRange;
        return out;
    }
    const std::size_t size = std::size_t(text.size());
    // The parser counts the byte it stopped at from 1, and one past the end
    // when the text ran out.
    out.offset = std::min(parseError->byte > 0 ? parseError->byte - 1 : 0, size);
    const char *data = text.constData();
    const std::size_t end = out.offset;

    // One pass up to the stop: lines, and the last name written as a member
    // name (a string after "{" or "," and before ":"). Strings are skipped
    // whole, escapes included, so a value's text is never taken for a name.
    std::size_t lineStart = 0;
    char previous = 0;
    bool insideText = false;
    for (std::size_t i = 0; i < end;) {
        const char c = data[i];
        if (c == '\n') {
            ++out.line;
            lineStart = i + 1;
        }
        if (c != '"') {
            if (!isJsonSpace(c))
                previous = c;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < end && data[j] != '"') {
            if (data[j] == '\n') {
                ++out.line;
                lineStart = j + 1;
            }
            j += data[j] == '\\' ? 2 : 1;
        }
        if (j >= end) {
            // A whole string where none belongs stops the parser on its
            // closing quote; a string with a fault stops it on the fault.
            insideText = !(j == end && end < size && data[end] == '"');
            break;
        }
        std::size_t k = j + 1;
        while (k < end && isJsonSpace(data[k]))
            ++k;
        if (k < end && data[k] == ':' && (previous == '{' || previous == ','))
            out.member = QByteArray(data + i + 1, qsizetype(j - i - 1));
        previous = '"';
        i = j + 1;
    }
    out.column = int(end - lineStart) + 1;
    out.kind = end >= size ? Kind::EndOfText : insideText ? Kind::InsideText : Kind::Unexpected;
    return out;
}

QString JsonParseFailure::where() const
{
    return QStringLiteral("line %1, column %2 (byte %3)").arg(line).arg(column).arg(offset + 1);
}

QString JsonParseFailure::why() const
{
    switch (kind) {
    case Kind::EndOfText:
        return QStringLiteral("the text ends before the JSON does");
    case Kind::InsideText:
        return QStringLiteral("a text value holds a raw control character, a backslash escape JSON does not know or bytes that are not UTF-8");
    case Kind::NumberOutOfRange:
        return QStringLiteral("a number too large for any type");
    case Kind::Unexpected:
        break;
    }
    return QStringLiteral("the JSON is broken here (a comma, colon, quote or bracket missing or out of place)");
}

QString JsonParseFailure::toString() const
{
    if (!hasPosition())
        return QStringLiteral("not valid JSON: ") + why();
    return QStringLiteral("not valid JSON at ") + where() + QStringLiteral(": ") + why();
}

} // namespace gs
