/*
 * Describes the look of the guest screens as one value type, with most of its members generated
 * from four X-macro lists. Each list entry pairs a member with its JSON key, and the class expands
 * the lists into std::optional members typed QString, Json, QColor or double. The key is given
 * separately because it need not be a valid C++ name: stop_list is stored under "stop-list".
 * Members with structured types are declared by hand after the generated ones. The three preset
 * blocks sit side by side, and nothing here ties the `preset` text to which of them is present, so
 * code must check both.
 */
#pragma once

#include "button_bar_setting.h"
#include "color_styles.h"
#include "color_theme.h"
#include "design_config_basic.h"
#include "design_config_classic.h"
#include "design_config_modern.h"
#include "design_config_questionnaire.h"
#include "font_styles.h"
#include "maps_config.h"
#include "product_image_shape.h"
#include "tap_bar_setting.h"
#include "time_interval.h"

#include <QColor>
#include <QStringList>
#include <optional>
#include <vector>

// Member lists of DesignConfig by JSON type, in the order they are written:
// X(member, "json key"). Most keys are shared with the brand's other
// applications and only carried through.
#define GS_DESIGN_CONFIG_STRINGS(X)                                                                                   \
    X(preset, "preset")                                                                                               \
    X(product_image_shape, "product_image_shape")                                                                     \
    X(preloader_file, "preloader_file")                                                                               \
    X(background_dish, "background_dish")                                                                             \
    X(dish_placeholder, "dish_placeholder")                                                                           \
    X(promotion_banner_placeholder, "promotion_banner_placeholder")                                                   \
    X(avatar_placeholder_female, "avatar_placeholder_female")                                                         \
    X(avatar_placeholder_male, "avatar_placeholder_male")                                                             \
    X(avatar_placeholder_neutral, "avatar_placeholder_neutral")                                                       \
    X(code_type, "code_type")                                                                                         \
    X(active_order, "active_order")                                                                                   \
    X(alarm_efood, "alarm_efood")                                                                                     \
    X(android_notification_icon, "android_notification_icon")                                                         \
    X(app_metrica_app_id, "app_metrica_app_id")                                                                       \
    X(app_metrica_key, "app_metrica_key")                                                                             \
    X(background_image, "background_image")                                                                           \
    X(brand_cover_placeholder, "brand_cover_placeholder")                                                             \
    X(click_house_user_name, "click_house_user_name")                                                                 \
    X(click_house_password, "click_house_password")                                                                   \
    X(display_mode, "display_mode")                                                                                   \
    X(favorite_icon_active, "favorite_icon_active")                                                                   \
    X(favorite_icon_disable, "favorite_icon_disable")                                                                 \
    X(header_logo, "header_logo")                                                                                     \
    X(homescreen_map, "homescreen_map")                                                                               \
    X(ipad_ios, "ipad_ios")                                                                                           \
    X(itc_team_id, "itc_team_id")                                                                                     \
    X(loyalty_system, "loyalty_system")                                                                               \
    X(map_style, "map_style")                                                                                         \
    X(multibrand_start_screen, "multibrand_start_screen")                                                             \
    X(product_card_borders, "product_card_borders")                                                                   \
    X(spent_points_type, "spent_points_type")                                                                         \
    X(spices_dish_image, "spices_dish_image")                                                                         \
    X(splash_screen_background, "splash_screen_background")                                                           \
    X(splash_screen_background_video, "splash_screen_background_video")                                               \
    X(splash_screen_logo, "splash_screen_logo")                                                                       \
    X(splash_screen_surface_color, "splash_screen_surface_color")                                                     \
    X(stamps_done_icon, "stamps_done_icon")                                                                           \
    X(stop_list, "stop-list")                                                                                         \
    X(team_id, "team_id")                                                                                             \
    X(time_changing_control, "time_changing_control")

// These values stay raw Json because no single type is imposed on them, so whoever uses one must
// handle every JSON type it may hold. An empty optional means the member is unset, which is a
// different state from an optional holding a JSON null. The list is one logical line: each row but
// the last needs its trailing backslash, or the macro ends early and the remaining rows become
// stray code.
#define GS_DESIGN_CONFIG_ANY_VALUES(X)                                                                                \
    X(caps, "caps")                                                                                                   \
    X(apple_tracking, "apple_tracking")                                                                               \
    X(catalog_cart_button_enabled, "catalog_cart_button_enabled")                                                     \
    X(collapse_modifier_list, "collapse_modifier_list")                                                               \
    X(confirmation_loyalty_status, "confirmation_loyalty_status")                                                     \
    X(email_visibility, "email_visibility")                                                                           \
    X(hide_add_button_in_product_card, "hide_add_button_in_product_card")                                             \
    X(menu_price_product_only, "menu_price_product_only")                                                             \
    X(mychoice, "mychoice")                                                                                           \
    X(nearest_time, "nearest_time")                                                                                   \
    X(restaurant_for_delivery_show, "restaurant_for_delivery_show")                                                   \
    X(splash_screen_preloader, "splash_screen_preloader")

// Whether a colour is set is told by the optional, not by QColor::isValid(): a default-constructed
// QColor is invalid, yet once assigned it makes the member present.
#define GS_DESIGN_CONFIG_COLORS(X)                                                                                    \
    X(preloader_tone, "preloader_tone")                                                                               \
    X(banner_label_text_color, "banner_label_text_color")                                                             \
    X(button_primary_text_color, "button_primary_text_color")                                                         \
    X(button_secondary_text_color, "button_secondary_text_color")                                                     \
    X(product_list_price_text_color, "product_list_price_text_color")                                                 \
    X(heart_icon_color, "heart_icon_color")                                                                           \
    X(level_1, "level_1")                                                                                             \
    X(level_2, "level_2")                                                                                             \
    X(level_3, "level_3")                                                                                             \
    X(level_4, "level_4")                                                                                             \
    X(tab_active_text_color, "tab_active_text_color")                                                                 \
    X(tab_bar_icon_active_color, "tab_bar_icon_active_color")

// Zero is a present value here and differs from unset. Test the optional itself, not the number,
// or a radius of 0 will be taken for a missing one.
#define GS_DESIGN_CONFIG_NUMBERS(X)                                                                                   \
    X(button_border_radius, "button_border_radius")                                                                   \
    X(rounded_card, "rounded_card")                                                                                   \
    X(rounded_card_margin, "rounded_card_margin")

namespace gs {

// Replacements for the three preset blocks in DesignConfig::copyWith: an
// unset field keeps the current block, a set one (even to nothing) replaces it.
struct DesignConfigPresetBlocks {
    // The two optional levels give three states. Outer empty keeps the block, outer set with an
    // empty inner removes it, and both set replaces it. Assigning std::nullopt to this field
    // empties the outer level and therefore means "keep"; to remove the block, call
    // basic.emplace() or assign an empty std::optional<DesignConfigBasicOptional>.
    std::optional<std::optional<DesignConfigBasicOptional>> basic = std::nullopt;
    // Assigning another config's design_config_classic here always sets the outer level. If that
    // config has no classic block, its absence is copied too, and the block is removed rather than
    // kept.
    std::optional<std::optional<DesignConfigClassicOptional>> classic = std::nullopt;
    // The fields are independent, so {.modern = block} replaces the modern block and leaves the
    // basic and classic ones as they were.
    std::optional<std::optional<DesignConfigModernOptional>> modern = std::nullopt;
};

// How the guest screens look: preset, palette, text styles, placeholders and
// brand switches. Every member is optional: absent ones are not written.
// A value: changes are made on copies.
class DesignConfig : public JsonSerializableModel {
public:
// Declares one member that starts out empty. The four wrappers below fix the type for their list
// and ignore the key, since a declaration needs only the name; taking it anyway lets them fit the
// X(member, key) shape. X(stop_list, "stop-list") thus becomes std::optional<QString> stop_list.
// These helpers are undefined again after use, while the GS_DESIGN_CONFIG_ lists stay defined for
// code that includes this header.
#define GS_DESIGN_CONFIG_MEMBER(type, name) std::optional<type> name;
#define GS_STRING_MEMBER(name, key) GS_DESIGN_CONFIG_MEMBER(QString, name)
#define GS_ANY_MEMBER(name, key) GS_DESIGN_CONFIG_MEMBER(Json, name)
#define GS_COLOR_MEMBER(name, key) GS_DESIGN_CONFIG_MEMBER(QColor, name)
#define GS_NUMBER_MEMBER(name, key) GS_DESIGN_CONFIG_MEMBER(double, name)
    // The expansion order fixes the declaration order: strings, raw values, colours, numbers, then
    // the handwritten members. A new entry in a list is enough to declare its member, but its name
    // must be unique across all four lists and the members below, or the class will not compile.
    GS_DESIGN_CONFIG_STRINGS(GS_STRING_MEMBER)
    GS_DESIGN_CONFIG_ANY_VALUES(GS_ANY_MEMBER)
    GS_DESIGN_CONFIG_COLORS(GS_COLOR_MEMBER)
    GS_DESIGN_CONFIG_NUMBERS(GS_NUMBER_MEMBER)
#undef GS_STRING_MEMBER
#undef GS_ANY_MEMBER
#undef GS_COLOR_MEMBER
#undef GS_NUMBER_MEMBER
#undef GS_DESIGN_CONFIG_MEMBER

    std::optional<ColorTheme> color_theme;
    // Held in the optional form, so single styles and colours inside a present block may still be
    // missing. A DesignConfigBasic assigned here is cut down to its base class: its values
    // survive, because the full form adds no data of its own, but className() and the accessors
    // become those of the optional form.
    std::optional<DesignConfigBasicOptional> design_config_basic;
    // To get a block without gaps, pass this one to DesignConfigClassic::fromOptional with a full
    // base. Styles and colours missing here are then taken from that base.
    std::optional<DesignConfigClassicOptional> design_config_classic;
    // Several blocks may be present at once, whichever preset is selected. Code that wants the
    // active one has to choose by isBasic(), isClassic() or isModern(), not by looking for the
    // first block that is set.
    std::optional<DesignConfigModernOptional> design_config_modern;
    // Has the type that copyWithColorStyle of the preset blocks accepts, unset state included:
    // passing an unset value there returns a plain copy of the block.
    std::optional<ColorStyles> color_styles;
    // The counterpart for copyWithFontStyle. It replaces whole entries by key, so a style given in
    // the overlay does not inherit single properties from the style it replaces.
    std::optional<FontStyles> font_styles;
    std::optional<MapsConfig> maps;
    // A present questionnaire with none of its fields set still turns into an empty JSON object,
    // so it is not the same as an unset one.
    std::optional<DesignConfigQuestionnaire> questionnaire;
    // An empty vector is a present value and differs from an unset member. Code that treats both
    // alike has to check for both.
    std::optional<std::vector<ButtonBarSetting>> button_bar_settings;
    std::optional<std::vector<TapBarSetting>> tapbar_settings;
    std::optional<QStringList> service_products;
    std::optional<OrderedMap<TimeInterval>> category_schedule;
    std::optional<OrderedMap<QStringList>> onboarding;

    // Throws JsonDecodeError naming the path of the bad value (JsonFormatError
    // for a colour that is not hexadecimal).
    static DesignConfig fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const override;
    QString className() const override { return QStringLiteral("DesignConfig"); }

    // Exact, case-sensitive matches of `preset`.
    bool isBasic() const { return preset == QLatin1String("basic"); }
    // Comparing an empty optional with a value gives false, so none of these three tests needs a
    // has_value() check. At most one of them can be true.
    bool isClassic() const { return preset == QLatin1String("classic"); }
    // All three tests are false when `preset` is unset or holds other text, "Modern" with a
    // capital included. A chain of them therefore needs a final branch for the case where none
    // matches.
    bool isModern() const { return preset == QLatin1String("modern"); }

    // The result is not an optional, unlike the raw text in product_image_shape. Look at that
    // member to learn whether the configuration itself named a shape.
    ProductImageShape getProductImageShape() const;
    // `caps` as a switch; texts are upper-cased unless it says otherwise.
    bool isDefaultUpperCase() const;

    // Leaves this object untouched and returns a new one, so the result must be used. A
    // default-constructed argument asks for no block changes. The argument has no field for
    // `preset`, so putting in a modern block does not select the modern preset; that takes a
    // separate assignment on the copy.
    DesignConfig copyWith(const DesignConfigPresetBlocks &blocks) const;
};

} // namespace gs
