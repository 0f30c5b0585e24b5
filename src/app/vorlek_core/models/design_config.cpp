/*
 * Reads and writes the design configuration, in which nearly everything is optional. Plain fields
 * are driven by tables that pair a JSON key with a member pointer, and one loop for reading and
 * one for writing walk the same tables, so the two directions cannot drift apart. Nested records,
 * lists and maps are handled one by one after the tables. Absent values are left out when writing.
 */
#include "design_config.h"

#include "color_converter_nullable.h"
#include "double_nullable_string_converter.h"
#include "tools/as_bool.h"

namespace gs {

namespace {

// Ties a JSON key to a member of DesignConfig; the type parameter makes each table hold fields of
// one value type, so a single converter serves the whole table.
template<class T>
struct Field {
    const char *key;
    std::optional<T> DesignConfig::*member;
};

// The GS_DESIGN_CONFIG lists call this macro once per field. A field added to one of them is read
// and written with no change here; the trailing comma separates the table rows.
#define GS_FIELD(name, key) {key, &DesignConfig::name},
constexpr Field<QString> kStrings[] = {GS_DESIGN_CONFIG_STRINGS(GS_FIELD)};
constexpr Field<Json> kAnyValues[] = {GS_DESIGN_CONFIG_ANY_VALUES(GS_FIELD)};
constexpr Field<QColor> kColors[] = {GS_DESIGN_CONFIG_COLORS(GS_FIELD)};
constexpr Field<double> kNumbers[] = {GS_DESIGN_CONFIG_NUMBERS(GS_FIELD)};
#undef GS_FIELD

// Calls the reader for every key in the table and assigns the result, so absence is for the reader
// to turn into an empty optional.
template<class T, std::size_t N, class Read>
void readFields(DesignConfig &config, const JsonNode &node, const Field<T> (&fields)[N], Read read)
{
    for (const Field<T> &field : fields)
        config.*field.member = read(node.member(field.key));
}

// The writer receives the optional itself, not its value, because the color and number converters
// take optionals. It is called only when a value is present, so the lambdas in toJson may
// dereference it.
template<class T, std::size_t N, class Write>
void writeFields(Json &out, const DesignConfig &config, const Field<T> (&fields)[N], Write write)
{
    for (const Field<T> &field : fields)
        if (const std::optional<T> &value = config.*field.member)
            out[field.key] = write(value);
}

// A nested record, absent when null.
template<class T>
std::optional<T> readRecord(const JsonNode &node)
{
    if (node.isNull())
        return std::nullopt;
    return T::fromJson(node);
}

template<class T>
void writeRecord(Json &out, const char *key, const std::optional<T> &record)
{
    if (record)
        out[key] = record->toJson();
}

// A generic lambda, so the same writer serves the button bar, tap bar and schedule entries, whose
// types differ.
const auto recordJson = [](const auto &record) { return record.toJson(); };

} // namespace

// A record, list or map added below needs its counterpart in toJson under the same key, since the
// tables do not cover these.
DesignConfig DesignConfig::fromJson(const JsonNode &node)
{
    node.requireObject();
    DesignConfig c;
    readFields(c, node, kStrings, [](const JsonNode &n) { return n.optString(); });
    readFields(c, node, kAnyValues, [](const JsonNode &n) { return n.optAny(); });
    readFields(c, node, kColors, &ColorConverterNullable::fromJson);
    readFields(c, node, kNumbers, &DoubleNullableStringConverter::fromJson);

    c.color_theme = colorThemeFromJson(node.member("color_theme"));
    c.design_config_basic = readRecord<DesignConfigBasicOptional>(node.member("design_config_basic"));
    c.design_config_classic = readRecord<DesignConfigClassicOptional>(node.member("design_config_classic"));
    c.design_config_modern = readRecord<DesignConfigModernOptional>(node.member("design_config_modern"));
    c.color_styles = readRecord<ColorStyles>(node.member("color_styles"));
    c.font_styles = readRecord<FontStyles>(node.member("font_styles"));
    c.maps = readRecord<MapsConfig>(node.member("maps"));
    c.questionnaire = readRecord<DesignConfigQuestionnaire>(node.member("questionnaire"));
    c.button_bar_settings = node.member("button_bar_settings").optArrayOf(&ButtonBarSetting::fromJson);
    c.tapbar_settings = node.member("tapbar_settings").optArrayOf(&TapBarSetting::fromJson);
    // The null check keeps a missing list apart from an empty one: null leaves the member unset,
    // while an empty array is stored and written back as an empty array.
    if (const JsonNode products = node.member("service_products"); !products.isNull())
        c.service_products = readStringList(products);
    c.category_schedule = node.member("category_schedule").optObjectOf(&TimeInterval::fromJson);
    // Each value of this map is itself a list of strings, hence the list reader as the element
    // decoder.
    c.onboarding = node.member("onboarding").optObjectOf(&readStringList);
    return c;
}

Json DesignConfig::toJson() const
{
    Json out = Json::object();
    writeFields(out, *this, kStrings, [](const auto &v) { return jsonString(*v); });
    writeFields(out, *this, kAnyValues, [](const auto &v) { return *v; });
    writeFields(out, *this, kColors, &ColorConverterNullable::toJson);
    writeFields(out, *this, kNumbers, &DoubleNullableStringConverter::toJson);

    if (color_theme)
        out["color_theme"] = jsonString(colorThemeName(*color_theme));
    writeRecord(out, "design_config_basic", design_config_basic);
    writeRecord(out, "design_config_classic", design_config_classic);
    writeRecord(out, "design_config_modern", design_config_modern);
    writeRecord(out, "color_styles", color_styles);
    writeRecord(out, "font_styles", font_styles);
    writeRecord(out, "maps", maps);
    writeRecord(out, "questionnaire", questionnaire);
    if (button_bar_settings)
        out["button_bar_settings"] = jsonArrayOf(*button_bar_settings, recordJson);
    if (tapbar_settings)
        out["tapbar_settings"] = jsonArrayOf(*tapbar_settings, recordJson);
    if (service_products)
        out["service_products"] = jsonStringList(*service_products);
    if (category_schedule)
        out["category_schedule"] = jsonObjectOf(*category_schedule, recordJson);
    if (onboarding)
        out["onboarding"] = jsonObjectOf(*onboarding, &jsonStringList);
    return out;
}

ProductImageShape DesignConfig::getProductImageShape() const
{
    // Only the exact text "rectangle" selects that shape; an absent or unknown text gives square.
    return product_image_shape == QLatin1String("rectangle") ? ProductImageShape::rectangle : ProductImageShape::square;
}

bool DesignConfig::isDefaultUpperCase() const
{
    // Upper case is the default: it is off only when asBool reads the setting as false, and a
    // setting it yields no value for counts as true.
    return asBool(caps).value_or(true);
}

// Returns a changed copy and leaves this configuration as it was. A preset block that is not
// supplied keeps its current value, and a supplied one replaces the whole block without merging
// single fields.
DesignConfig DesignConfig::copyWith(const DesignConfigPresetBlocks &blocks) const
{
    DesignConfig copy = *this;
    if (blocks.basic)
        copy.design_config_basic = *blocks.basic;
    if (blocks.classic)
        copy.design_config_classic = *blocks.classic;
    if (blocks.modern)
        copy.design_config_modern = *blocks.modern;
    return copy;
}

} // namespace gs
