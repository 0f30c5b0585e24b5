#pragma once

#include "../app_error.h"
#include "../json_serializable/json_writers.h"

#include <QColor>
#include <QString>
#include <optional>

namespace gs {

// A text that does not have the expected form (a colour that is not hexadecimal).
class FormatError : public AppError {
public:
    explicit FormatError(const QString &detail);
    // What was wrong, without the class name.
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

// Stateless conversions shared by models and views; registered in the service
// registry, and usable without it since nothing here has state.
class ToolsMapper {
public:
    // "#RRGGBB" and "RRGGBB" are opaque, "#AARRGGBB" and "AARRGGBB" keep their
    // alpha; other lengths are read as they stand (so "#FFF" is transparent).
    // Throws FormatError unless the digits are hexadecimal.
    static QColor asColor(const QString &text);
    // "#aarrggbb", lower case: the written form of a colour.
    static QString colorText(const QColor &color);

    // Numbers as themselves; any other value through its text with blanks
    // removed; a text that is not a finite decimal number gives nothing.
    static std::optional<double> asDoubleNullable(const std::optional<Json> &value);
    static std::optional<double> parseDouble(const QString &text);
};

} // namespace gs
