/*
 * Converts one tab to and from a JSON object; a table covers its strings and the numeric position
 * is handled by hand.
 */
#include "tap_bar_setting.h"

namespace gs {

namespace {

constexpr StringField<TapBarSetting> kTapBarSettingFields[] = {
    {"deeplink", &TapBarSetting::deeplink},
    {"icon", &TapBarSetting::icon},
    {"icon_active", &TapBarSetting::icon_active},
};

} // namespace

TapBarSetting TapBarSetting::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    TapBarSetting t;
    readStringFields(r, t, kTapBarSettingFields);
    // Any number, truncated toward zero.
    t.order = r.integer("order");
    return t;
}

Json TapBarSetting::toJson() const
{
    Json out = Json::object();
    writeStringFields(out, *this, kTapBarSettingFields);
    // Outside the table, which holds string members only; written even when it is 0.
    out["order"] = order;
    return out;
}

} // namespace gs
