/*
 * Reads and writes one button bar entry; the labels are carried as raw JSON, without checking
 * their shape.
 */
#include "button_bar_setting.h"

namespace gs {

ButtonBarSetting ButtonBarSetting::fromJson(const JsonNode &node)
{
    node.requireObject();
    ButtonBarSetting b;
    b.link = node.member("link").string();
    b.labels = node.member("labels").optAny();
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
