#pragma once

#include "color_converter_nullable.h"
#include "color_styles.h"
#include "font_styles.h"
#include "keyed_values.h"
#include "text_style_converter.h"

#include <QColor>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace gs {

// A built-in text style as the preset tables give it: sizes in logical pixels
// before scaling, letter spacing in pixels, absent axes as nothing.
struct BuiltInTextStyle {
    std::string_view key;
    std::string_view family;
    double size;
    double lineHeight;
    std::optional<double> letterSpacing;
    std::optional<double> wght;
    std::optional<double> wdth;

    TextStyle toTextStyle() const;
};

// A built-in colour (opaque RGB) in the default, light and dark palettes.
struct BuiltInColor {
    std::string_view key;
    quint32 defaultRgb;
    quint32 lightRgb;
    quint32 darkRgb;
};

enum class DesignPalette { Default, Light, Dark };

// What makes one preset's block differ from another's: its keys, in the
// order they are written, and its built-in values.
class DesignPresetLayout {
public:
    DesignPresetLayout(const char *optionalClassName, const char *fullClassName,
                       std::span<const BuiltInTextStyle> textStyles, std::span<const BuiltInColor> colors);

    QString optionalClassName;
    QString fullClassName;
    std::span<const BuiltInTextStyle> textStyles;
    std::span<const BuiltInColor> colors;
    std::vector<std::string_view> textStyleKeys;
    std::vector<std::string_view> colorKeys;
};

// Language code to text-style key to text style (null reads as absent).
using DesignLanguages = OrderedMap<OrderedMap<std::optional<TextStyle>>>;

// The data and JSON form shared by the three presets' blocks. Written as:
// text styles, `languages`, colours; absent members left out.
class DesignPresetBlock : public JsonSerializableModel {
public:
    // Nothing when absent or when the preset has no such key.
    std::optional<TextStyle> textStyle(std::string_view key) const { return m_textStyles.value(key); }
    std::optional<QColor> color(std::string_view key) const { return m_colors.value(key); }
    const std::optional<DesignLanguages> &languages() const { return m_languages; }

    // Every text style, colour and `languages` present, as in a full block.
    bool isFull() const { return m_textStyles.allPresent() && m_colors.allPresent() && m_languages.has_value(); }
    const DesignPresetLayout &layout() const { return *m_layout; }

    Json toJson() const override;
    QString className() const override { return m_layout->optionalClassName; }

protected:
    explicit DesignPresetBlock(const DesignPresetLayout &layout);

    void readJson(JsonValue json, const JsonPath &path);
    void fillBuiltIn(DesignPalette palette);
    // Each value from `optional` when present, else from `base`; languages
    // from `optional` or empty.
    void fillFrom(const DesignPresetBlock &optional, const DesignPresetBlock &base);
    // This block's JSON with every key of the overlay's JSON put over it.
    Json overlaid(const JsonSerializableModel &overlay) const;
    TextStyle requireTextStyle(std::string_view key) const;
    QColor requireColor(std::string_view key) const;

    const DesignPresetLayout *m_layout;
    KeyedValues<TextStyle, TextStyleConverterNullable> m_textStyles;
    KeyedValues<QColor, ColorConverterNullable> m_colors;
    std::optional<DesignLanguages> m_languages;
};

// A preset's block as it stands in JSON: every member optional.
template<class Preset>
class DesignPresetOptional : public DesignPresetBlock {
public:
    DesignPresetOptional() : DesignPresetBlock(Preset::layout()) {}

    static DesignPresetOptional fromJson(JsonValue json, const JsonPath &path = {})
    {
        DesignPresetOptional block;
        block.readJson(json, path);
        return block;
    }

    // The built-in palettes with every text style; `languages` absent.
    static DesignPresetOptional light() { return builtIn(DesignPalette::Light); }
    static DesignPresetOptional dark() { return builtIn(DesignPalette::Dark); }

    // The overlay's present keys win; keys this preset lacks are dropped.
    DesignPresetOptional copyWithFontStyle(const std::optional<FontStyles> &styles) const
    {
        return styles ? fromJson(overlaid(*styles)) : DesignPresetOptional(*this);
    }
    DesignPresetOptional copyWithColorStyle(const std::optional<ColorStyles> &styles) const
    {
        return styles ? fromJson(overlaid(*styles)) : DesignPresetOptional(*this);
    }

private:
    static DesignPresetOptional builtIn(DesignPalette palette)
    {
        DesignPresetOptional block;
        block.fillBuiltIn(palette);
        return block;
    }
};

// A preset's block with every member present. It stands wherever the
// optional block is expected; its accessors answer without optionals.
template<class Preset>
class DesignPresetFull : public DesignPresetOptional<Preset> {
public:
    // The default palette, every text style and empty `languages`.
    DesignPresetFull()
    {
        this->fillBuiltIn(DesignPalette::Default);
        this->m_languages = DesignLanguages{};
    }

    static DesignPresetFull fromOptional(const DesignPresetOptional<Preset> &optional, const DesignPresetFull &base)
    {
        DesignPresetFull full;
        full.fillFrom(optional, base);
        return full;
    }

    // Throws ProgrammingError for a key the preset does not have.
    TextStyle textStyle(std::string_view key) const { return this->requireTextStyle(key); }
    QColor color(std::string_view key) const { return this->requireColor(key); }
    const DesignLanguages &languages() const { return *this->m_languages; }

    QString className() const override { return this->m_layout->fullClassName; }
};

} // namespace gs
