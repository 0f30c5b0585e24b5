/*
 * Tests the JSON type first and then the value, so that each kind has its own accepted forms and
 * the rest gives nothing.
 */
#include "as_bool.h"

namespace gs {

std::optional<bool> asBool(const std::optional<Json> &value)
{
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number()) {
        // Compared as a double, so 1 and 1.0 both mean true, while 2 or 0.5 gives nothing.
        const double number = value->get<double>();
        if (number == 1)
            return true;
        if (number == 0)
            return false;
        return std::nullopt;
    }
    if (value->is_string()) {
        const QString text = qStringOf(value->get_ref<const std::string &>()).toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes") || text == QLatin1String("on"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no") || text == QLatin1String("off"))
            return false;
    }
    // Null, arrays, objects and unlisted texts end here.
    return std::nullopt;
}

} // namespace gs
