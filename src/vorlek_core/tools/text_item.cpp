/*
 * Holds the fixed names and palette keys of the text kinds and answers lookups about them. One
 * table serves both lookups, and its rows are found by the numeric value of the enumeration, so
 * table and enumeration have to be kept in step.
 */
#include "text_item.h"

namespace gs {

namespace {

// `paletteKey` is null for kinds without a palette colour of their own.
struct TypeName {
    TextItemType type;
    const char *name;
    const char *paletteKey;
};

constexpr TypeName kNames[] = {
    {TextItemType::text, "text", nullptr},
    {TextItemType::promocode, "promocode", nullptr},
    {TextItemType::accent, "accent", nullptr},
    {TextItemType::email, "email", nullptr},
    {TextItemType::url, "url", nullptr},
    {TextItemType::plain_1, "plain_1", "plain_1"},
    {TextItemType::plain_2, "plain_2", "plain_2"},
    {TextItemType::basic_1, "basic_1", "basic_1"},
    {TextItemType::basic_2, "basic_2", "basic_2"},
    {TextItemType::basic_3, "basic_3", "basic_3"},
    {TextItemType::dark_1, "dark_1", "dark_1"},
    {TextItemType::dark_2, "dark_2", "dark_2"},
    {TextItemType::superdark, "superdark", "superdark"},
    {TextItemType::light, "light", "light"},
    {TextItemType::general, "general", "general"},
    {TextItemType::generalV2, "generalV2", "general_v2"},
    {TextItemType::secondary, "secondary", "secondary"},
    {TextItemType::secondaryV2, "secondaryV2", "secondary_v2"},
    {TextItemType::tertiary, "tertiary", "tertiary"},
    {TextItemType::green, "green", "green"},
    {TextItemType::error, "error", "error"},
    {TextItemType::success, "success", "success"},
    {TextItemType::hint, "hint", "hint"},
};

const TypeName &typeEntryOf(TextItemType type)
{
    // Indexes without a search or bounds check: generalV2 has the value 15 and must be row 15 of
    // the table. A kind inserted in the enumeration needs its row at the same position, or later
    // kinds get their neighbour's name.
    return kNames[std::size_t(type)];
}

} // namespace

namespace text_item_type {

// The size is part of the type, so a new colour kind changes it here and in the header.
const std::array<TextItemType, 18> colors{
    TextItemType::plain_1, TextItemType::plain_2,   TextItemType::basic_1,   TextItemType::basic_2,     TextItemType::basic_3,
    TextItemType::dark_1,  TextItemType::dark_2,    TextItemType::superdark, TextItemType::light,       TextItemType::general,
    TextItemType::generalV2, TextItemType::secondary, TextItemType::secondaryV2, TextItemType::tertiary, TextItemType::green,
    TextItemType::error,   TextItemType::success,   TextItemType::hint,
};

QString name(TextItemType type)
{
    return QString::fromLatin1(typeEntryOf(type).name);
}

std::optional<QString> paletteKey(TextItemType type)
{
    // A null pointer must not become an empty string: callers tell "no palette colour" by the
    // missing value.
    const char *key = typeEntryOf(type).paletteKey;
    return key ? std::optional(QString::fromLatin1(key)) : std::nullopt;
}

} // namespace text_item_type

QString TextItem::toString() const
{
    return QStringLiteral("TextItem(text[") + text + QStringLiteral("] type[TextItemType.") + text_item_type::name(type)
         + QStringLiteral("] args[") + args + QStringLiteral("])");
}

} // namespace gs
