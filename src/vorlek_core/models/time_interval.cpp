/*
 * Converts a pair of time strings to and from a JSON object through one key table.
 */
#include "time_interval.h"

namespace gs {

namespace {

// Both ends stay text as received; they are neither parsed nor compared.
constexpr StringField<TimeInterval> kTimeIntervalFields[] = {{"from", &TimeInterval::from}, {"to", &TimeInterval::to}};

} // namespace

TimeInterval TimeInterval::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    TimeInterval t;
    readStringFields(r, t, kTimeIntervalFields);
    return t;
}

Json TimeInterval::toJson() const
{
    Json out = Json::object();
    writeStringFields(out, *this, kTimeIntervalFields);
    return out;
}

} // namespace gs
