/*
 * Reads and writes a button's link and labels, passing the labels through as uninterpreted JSON.
 */
#include "button_bar_setting.h"

namespace gs {

ButtonBarSetting ButtonBarSetting::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    ButtonBarSetting b;
    b.link = r.string("link");
    b.labels = r.any("labels");
    return b;
}

Json ButtonBarSetting::toJson() const
{
    Json out = Json::object();
    out["link"] = jsonString(link);
    // Absent labels are left out instead of being written as null.
    if (labels)
        out["labels"] = *labels;
    return out;
}

} // namespace gs
