/*
 * Holds the behaviour shared by the preset blocks. A block starts with the keys of its layout and
 * no values, then gets them from JSON, from the built-in tables or from two other blocks, and can
 * be written back to JSON. Table rows and value slots share one index, so the key lists must keep
 * the order of the tables.
 */
#include "design_preset_block.h"

namespace gs {

TextStyle BuiltInTextStyle::toTextStyle() const
{
    TextStyle style;
    style.fontFamily = QString::fromLatin1(family.data(), qsizetype(family.size()));
    style.fontFamilyFallback = QStringList{QStringLiteral("Pragmatica")};
    style.fontSize = size;
    style.letterSpacing = letterSpacing;
    // TextStyle takes the height as a multiple of the font size: a line of 35 at size 40 gives
    // 0.875. The size must not be zero.
    style.height = lineHeight / size;
    if (wght)
        style.fontVariations.push_back({QStringLiteral("wght"), *wght});
    if (wdth)
        style.fontVariations.push_back({QStringLiteral("wdth"), *wdth});
    return style;
}

DesignPresetLayout::DesignPresetLayout(const char *optionalClassName, const char *fullClassName,
                                       std::span<const BuiltInTextStyle> textStyles, std::span<const BuiltInColor> colors)
    : optionalClassName(QString::fromLatin1(optionalClassName)), fullClassName(QString::fromLatin1(fullClassName)),
      textStyles(textStyles), colors(colors)
{
    for (const BuiltInTextStyle &s : textStyles)
        textStyleKeys.push_back(s.key);
    for (const BuiltInColor &c : colors)
        colorKeys.push_back(c.key);
}

// Only the address of the layout is kept, so the layout must outlive the block and all its copies.
DesignPresetBlock::DesignPresetBlock(const DesignPresetLayout &layout)
    : m_layout(&layout), m_textStyles(layout.textStyleKeys), m_colors(layout.colorKeys)
{
}

namespace {

OrderedMap<std::optional<TextStyle>> readLanguage(JsonValue json, const JsonPath &path)
{
    return readMembers<std::optional<TextStyle>>(json, path, &TextStyleConverterNullable::fromJson);
}

Json writeLanguage(const OrderedMap<std::optional<TextStyle>> &styles)
{
    return jsonObjectOf(styles, &TextStyleConverterNullable::toJson);
}

} // namespace

void DesignPresetBlock::readJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    m_textStyles.read(r);
    // Assigned even when the key is absent, so reading replaces earlier languages.
    m_languages = r.optionalMembers<OrderedMap<std::optional<TextStyle>>>("languages", &readLanguage);
    m_colors.read(r);
}

Json DesignPresetBlock::toJson() const
{
    Json out = Json::object();
    m_textStyles.write(out);
    if (m_languages)
        out["languages"] = jsonObjectOf(*m_languages, &writeLanguage);
    m_colors.write(out);
    return out;
}

// Leaves m_languages alone, which is why light() and dark() are not full blocks; the full block's
// constructor sets it separately.
void DesignPresetBlock::fillBuiltIn(DesignPalette palette)
{
    for (std::size_t i = 0; i < m_layout->textStyles.size(); ++i)
        m_textStyles.setAt(i, m_layout->textStyles[i].toTextStyle());
    for (std::size_t i = 0; i < m_layout->colors.size(); ++i) {
        const BuiltInColor &c = m_layout->colors[i];
        const quint32 rgb = palette == DesignPalette::Light ? c.lightRgb : palette == DesignPalette::Dark ? c.darkRgb : c.defaultRgb;
        // The tables hold RGB without alpha, and fromRgba reads alpha from the top byte. Without
        // the mask, 0xFF1E1E would be fully transparent instead of 0xFFFF1E1E.
        m_colors.setAt(i, QColor::fromRgba(0xFF000000u | rgb));
    }
}

// Values are matched by position, not by key, so all three blocks must share one layout.
void DesignPresetBlock::fillFrom(const DesignPresetBlock &optional, const DesignPresetBlock &base)
{
    for (std::size_t i = 0; i < m_textStyles.size(); ++i)
        m_textStyles.setAt(i, optional.m_textStyles.at(i) ? optional.m_textStyles.at(i) : base.m_textStyles.at(i));
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        m_colors.setAt(i, optional.m_colors.at(i) ? optional.m_colors.at(i) : base.m_colors.at(i));
    // The languages of `base` are ignored on purpose of the fallback rule, and the member always
    // ends up set, as isFull() requires.
    m_languages = optional.m_languages.value_or(DesignLanguages{});
}

Json DesignPresetBlock::overlaid(const JsonSerializableModel &overlay) const
{
    Json out = toJson();
    const Json over = overlay.toJson();
    // Replaces whole values and does not merge nested objects. Keys unknown to the preset also
    // land here and vanish when the copyWith methods read the result back.
    for (auto it = over.begin(); it != over.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

// A missing value throws, because full blocks promise one for each key of their layout.
TextStyle DesignPresetBlock::requireTextStyle(std::string_view key) const
{
    if (auto style = m_textStyles.value(key))
        return *style;
    throw ProgrammingError(QStringLiteral("%1 has no text style \"%2\"")
                               .arg(className(), QString::fromLatin1(key.data(), qsizetype(key.size()))));
}

QColor DesignPresetBlock::requireColor(std::string_view key) const
{
    if (auto color = m_colors.value(key))
        return *color;
    throw ProgrammingError(QStringLiteral("%1 has no colour \"%2\"")
                               .arg(className(), QString::fromLatin1(key.data(), qsizetype(key.size()))));
}

} // namespace gs
