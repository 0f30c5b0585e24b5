#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace gs {

enum class TextItemType {
    text,
    promocode,
    accent,
    email,
    url,
    plain_1,
    plain_2,
    basic_1,
    basic_2,
    basic_3,
    dark_1,
    dark_2,
    superdark,
    light,
    general,
    generalV2,
    secondary,
    secondaryV2,
    tertiary,
    green,
    error,
    success,
    hint,
};

namespace text_item_type {
// The eighteen colour kinds, plain_1 to hint.
extern const std::array<TextItemType, 18> colors;
// "general", "generalV2", ...: the enumeration's own names.
QString name(TextItemType type);
// The palette key a colour kind is drawn with ("general_v2" for generalV2);
// nothing for the other kinds.
std::optional<QString> paletteKey(TextItemType type);
} // namespace text_item_type

// One piece of marked-up text; `args` carries the target of link pieces.
struct TextItem {
    QString text;
    TextItemType type = TextItemType::text;
    QString args;

    // "TextItem(text[...] type[TextItemType.text] args[...])", for logs.
    QString toString() const;
    bool operator==(const TextItem &) const = default;
};

using TextItems = QList<TextItem>;

} // namespace gs
