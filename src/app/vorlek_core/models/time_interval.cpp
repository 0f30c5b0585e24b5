/*
 * Reads and writes the two string ends of an interval through one key table, so both directions
 * use the same names; nothing here compares the ends.
 */
#include "time_interval.h"

namespace gs {

namespace {

constexpr StringField<TimeInterval> kFields[] = {{"from", &TimeInterval::from}, {"to", &TimeInterval::to}};

} // namespace

TimeInterval TimeInterval::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    TimeInterval t;
    readStringFields(r, t, kFields);
    return t;
}

Json TimeInterval::toJson() const
{
    Json out = Json::object();
    writeStringFields(out, *this, kFields);
    return out;
}

} // namespace gs
