/*
 * Maps a tap bar entry to and from JSON. The string members go through one table that both
 * directions share, so a key added there is read and written alike. The order number is read
 * separately because it accepts fractions and out-of-range values.
 */
#include "tap_bar_setting.h"

#include <cmath>
#include <limits>

namespace gs {

namespace {

constexpr StringField<TapBarSetting> kFields[] = {
    {"deeplink", &TapBarSetting::deeplink},
    {"icon", &TapBarSetting::icon},
    {"icon_active", &TapBarSetting::icon_active},
};

// Any number, truncated toward zero; beyond the 64-bit range it saturates.
std::int64_t readOrder(const JsonNode &node)
{
    const Json &value = node.json();
    if (value.is_null())
        return 0;
    // Signed integers are returned as they are, since a double holds whole numbers exactly only up
    // to 2^53.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (!value.is_number())
        node.failType("number");
    // 2.9 becomes 2 and -2.9 becomes -2.
    const double number = std::trunc(value.get<double>());
    constexpr double limit = 9223372036854775808.0; // 2^63
    // Converting a double that does not fit is undefined, so 2^63 itself must be caught here;
    // -2^63 still fits, hence the strict comparison below.
    if (number >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (number < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(number);
}

} // namespace

TapBarSetting TapBarSetting::fromJson(const JsonNode &node)
{
    node.requireObject();
    TapBarSetting t;
    readStringFields(node, t, kFields);
    t.order = readOrder(node.member("order"));
    return t;
}

Json TapBarSetting::toJson() const
{
    Json out = Json::object();
    writeStringFields(out, *this, kFields);
    out["order"] = order;
    return out;
}

} // namespace gs
