/*
 * Reads and writes the design configuration and answers a few questions about it. Plain fields are
 * driven by tables that pair a JSON key with a member, and the same tables serve fromJson() and
 * toJson(), so the two directions agree. Nested records, lists and maps are handled one by one and
 * must be kept in step by hand. Absent values stay absent both ways.
 */
#include "design_config.h"

#include "color_converter_nullable.h"
#include "double_nullable_string_converter.h"
#include "tools/as_bool.h"

namespace gs {

namespace {

// The member pointer lets one loop fill or write all the fields of a type; each table holds a
// single value type.
template<class T>
struct Field {
    const char *key;
    std::optional<T> DesignConfig::*member;
};

// The list macros apply this to each of their entries, so (name, "key") becomes {"key",
// &DesignConfig::name}. The trailing comma separates the entries and is allowed after the last
// one.
#define GS_FIELD(name, key) {key, &DesignConfig::name},
constexpr Field<QString> kStrings[] = {GS_DESIGN_CONFIG_STRINGS(GS_FIELD)};
constexpr Field<Json> kAnyValues[] = {GS_DESIGN_CONFIG_ANY_VALUES(GS_FIELD)};
constexpr Field<QColor> kColors[] = {GS_DESIGN_CONFIG_COLORS(GS_FIELD)};
constexpr Field<double> kNumbers[] = {GS_DESIGN_CONFIG_NUMBERS(GS_FIELD)};
#undef GS_FIELD

// Taking the table by reference lets the compiler deduce its length N. Each listed member is
// assigned, also when the result is absent.
template<class T, std::size_t N, class Read>
void readFields(DesignConfig &config, const JsonObjectReader &r, const Field<T> (&fields)[N], Read read)
{
    for (const Field<T> &field : fields)
        config.*field.member = read(r, field.key);
}

// write receives the optional itself, already known to hold a value. That is why the lambdas
// dereference it without a check and converters that take an optional can be passed directly.
template<class T, std::size_t N, class Write>
void writeFields(Json &out, const DesignConfig &config, const Field<T> (&fields)[N], Write write)
{
    for (const Field<T> &field : fields)
        if (const std::optional<T> &value = config.*field.member)
            out[field.key] = write(value);
}

// A nested record, absent when null.
template<class T>
std::optional<T> readRecord(const JsonObjectReader &r, const char *key)
{
    return r.optionalObject<T>(key, [](JsonValue json, const JsonPath &path) { return T::fromJson(json, path); });
}

// Leaves it to the converter to decide what a null means, and passes the field's path so that an
// error names the field.
template<class Converter>
auto readConverted(const JsonObjectReader &r, const char *key)
{
    return Converter::fromJson(r.value(key), r.pathOf(key));
}

template<class T>
void writeRecord(Json &out, const char *key, const std::optional<T> &record)
{
    if (record)
        out[key] = record->toJson();
}

// Generic, so one function serves the elements of the lists and the map alike.
const auto recordJson = [](const auto &record) { return record.toJson(); };

} // namespace

DesignConfig DesignConfig::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    DesignConfig c;
    readFields(c, r, kStrings, [](const JsonObjectReader &o, const char *key) { return o.optionalString(key); });
    readFields(c, r, kAnyValues, [](const JsonObjectReader &o, const char *key) { return o.any(key); });
    readFields(c, r, kColors, &readConverted<ColorConverterNullable>);
    readFields(c, r, kNumbers, &readConverted<DoubleNullableStringConverter>);

    // An unknown theme text is dropped without an error, so toJson() does not write it back.
    c.color_theme = colorThemeFromText(r.optionalString("color_theme"));
    c.design_config_basic = readRecord<DesignConfigBasicOptional>(r, "design_config_basic");
    c.design_config_classic = readRecord<DesignConfigClassicOptional>(r, "design_config_classic");
    c.design_config_modern = readRecord<DesignConfigModernOptional>(r, "design_config_modern");
    c.color_styles = readRecord<ColorStyles>(r, "color_styles");
    c.font_styles = readRecord<FontStyles>(r, "font_styles");
    c.maps = readRecord<MapsConfig>(r, "maps");
    c.questionnaire = readRecord<DesignConfigQuestionnaire>(r, "questionnaire");
    c.button_bar_settings = r.optionalObjects<ButtonBarSetting>("button_bar_settings", &ButtonBarSetting::fromJson);
    c.tapbar_settings = r.optionalObjects<TapBarSetting>("tapbar_settings", &TapBarSetting::fromJson);
    c.service_products = r.optionalStrings("service_products");
    c.category_schedule = r.optionalMembers<TimeInterval>("category_schedule", &TimeInterval::fromJson);
    // Each member is a list of strings and not a record, hence readStrings in place of a fromJson.
    c.onboarding = r.optionalMembers<QStringList>("onboarding", &readStrings);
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
    // The test is for presence, not for content: a list that was read as empty is written as an
    // empty array.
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
    // Any text other than "rectangle", and no text at all, means square.
    return product_image_shape == QLatin1String("rectangle") ? ProductImageShape::rectangle : ProductImageShape::square;
}

bool DesignConfig::isDefaultUpperCase() const
{
    // Upper case is the default: it is off only when asBool() reads `caps` as false, and a value
    // it cannot read leaves it on.
    return asBool(caps).value_or(true);
}

// Replaces a given block whole, without merging its fields. With only blocks.modern set, the copy
// takes that block and keeps its own basic and classic ones; this object stays unchanged.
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
