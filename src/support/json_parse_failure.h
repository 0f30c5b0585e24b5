#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <nlohmann/json.hpp>

namespace gs {

// Where and why a JSON text failed to parse, in our own words. The parser's
// own message quotes the text it read last, which may be a password or a
// token, so nothing here ever holds a value of the document.
struct JsonParseFailure {
    enum class Kind {
        EndOfText,  // the text ends before the document does (a truncated file)
        InsideText, // a text value holds a raw control character, a bad escape or bytes that are not UTF-8
        Unexpected, // anything else out of place
        NumberOutOfRange, // a number too large for any type; the parser gives no position for it
    };

    // 0-based offset of the byte the parser stopped at (the text's size when it ran out).
    std::size_t offset = 0;
    int line = 1;
    int column = 1;
    Kind kind = Kind::Unexpected;
    // The name of the last object member before the stop, as written. In a
    // hostile text this may be any text of the document, a value too: show
    // it only when it is one of the caller's own names.
    QByteArray member;

    // `error` is what the parser threw while reading `text`.
    static JsonParseFailure of(const QByteArray &text, const nlohmann::json::exception &error);

    bool hasPosition() const { return kind != Kind::NumberOutOfRange; }
    // "line 1, column 22 (byte 22)"
    QString where() const;
    QString why() const;
    // "not valid JSON at line 1, column 22 (byte 22): <why>"
    QString toString() const;
};

} // namespace gs
