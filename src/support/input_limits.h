#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace gs {

// What a peer may send, checked once where it enters. A 300-line order with
// five modifiers a line, long names, ids and picture addresses is about
// 380 KB: 4 MB leaves a tenfold margin and still bounds what one message
// costs to mask, log and decode.
constexpr qsizetype kMaxBrokerBodyBytes = 4 * 1024 * 1024;
// A context nests about 8 levels; configuration data a few more. Past this
// every walker of outside JSON (masking, decoding, the debug viewers, the
// printer) may recurse without a depth the input chooses.
constexpr int kMaxJsonDepth = 128;
// How much of an outside body one log line quotes.
constexpr int kMaxLoggedBodyChars = 4096;

// Members of one object: nlohmann's ordered objects find a key by a linear
// search, so an object's cost grows with the square of its members. Our
// peers' objects hold tens.
constexpr int kMaxJsonMembers = 10000;

// What makes `text` too costly to walk: nesting deeper than `maxDepth` or an
// object of more than `kMaxJsonMembers` members; nothing when neither. One
// linear pass over the bytes, strings skipped, whatever the text is: it need
// not be JSON.
std::optional<QString> jsonShapeProblem(std::string_view text, int maxDepth = kMaxJsonDepth);
inline bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth)
{
    return !jsonShapeProblem(text, maxDepth);
}

// Parses outside JSON; a text that is not JSON or nests too deep comes back
// discarded (`is_discarded()`), so nothing downstream walks an unbounded tree.
nlohmann::ordered_json parseBoundedJson(std::string_view text);
inline nlohmann::ordered_json parseBoundedJson(const QByteArray &bytes)
{
    return parseBoundedJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// "N bytes, sha256 0123456789abcdef": names a body in a log line without
// quoting it, so two lines about one body can be matched.
QString bodyFingerprint(const QByteArray &body);

// `text` cut to `maxChars` characters (never inside a surrogate pair), with
// "…" and the body's fingerprint when cut.
QString cutForLog(const QString &text, const QByteArray &body, int maxChars = kMaxLoggedBodyChars);

} // namespace gs
