/*
 * Refuses JSON that would be costly to walk and keeps quoted bodies short in log lines. One scan
 * over the raw bytes judges nesting and object width before a parser builds a tree from them. The
 * log helpers cut a long text and mark the cut with the body's size and digest.
 */
#include "input_limits.h"

#include <QCryptographicHash>
#include <algorithm>
#include <vector>

namespace gs {

std::optional<QString> jsonShapeProblem(std::string_view text, int maxDepth)
{
    // Per open container: whether it is an object and how many separators
    // it has seen. The depth is bounded, so the stack is too.
    struct Open {
        bool object;
        int separators;
    };
    std::vector<Open> open;
    open.reserve(std::size_t(std::min(maxDepth, 256)) + 1);
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // An escape covers one byte: in "a\"[" the quote after the backslash does not end the
            // string, so the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Tested before the push: with maxDepth 2, "[[" passes and a third opener fails.
            if (int(open.size()) >= maxDepth)
                return QStringLiteral("nested over %1 levels").arg(maxDepth);
            open.push_back(Open{c == '{', 0});
            break;
        case ']':
        case '}':
            // Unbalanced closers are the parser's to refuse; they never
            // make the text deeper.
            if (!open.empty())
                open.pop_back();
            break;
        case ',':
            // Commas in arrays are not counted. The 10000th comma of one object trips this, which
            // is where its 10001st member would start.
            if (!open.empty() && open.back().object && ++open.back().separators >= kMaxJsonMembers)
                return QStringLiteral("an object of over %1 members").arg(kMaxJsonMembers);
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

nlohmann::ordered_json parseBoundedJson(std::string_view text)
{
    // Refuses too wide an object as well as too deep a nesting.
    if (!jsonDepthWithin(text))
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
}

QString bodyFingerprint(const QByteArray &body)
{
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("%1 bytes, sha256 %2").arg(body.size()).arg(QString::fromLatin1(digest));
}

QString cutForLog(const QString &text, const QByteArray &body, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype end = maxChars;
    // With maxChars 5 and a pair at indexes 4 and 5, end drops to 4 and the whole pair goes.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QStringLiteral("… [") + bodyFingerprint(body) + QLatin1Char(']');
}

} // namespace gs
