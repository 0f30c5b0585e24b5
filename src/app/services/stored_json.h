#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

namespace gs {

// Records that services keep in the preferences store as JSON.
struct StoredJson {
    // Reads the value under `key` and hands its JSON to `decode`. A value
    // that is not JSON, or that `decode` rejects, counts as absent: an error
    // naming the key (never the value, which may be a credential) is logged
    // and the key removed, so one bad value cannot stop every later start.
    // Returns whether a value was decoded.
    static bool load(const QString &key, const std::function<void(const nlohmann::ordered_json &)> &decode);
    // Writes `json` under `key`, or removes the key when there is nothing.
    static void save(const QString &key, const nlohmann::ordered_json *json);
};

} // namespace gs
