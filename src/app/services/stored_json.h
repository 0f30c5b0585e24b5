#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace gs {

class ToolsStorage;

// Records that services keep in the preferences store as JSON. Without a
// store (set-ups that keep nothing across starts) nothing loads and nothing
// is written.
class StoredJson {
public:
    explicit StoredJson(std::shared_ptr<ToolsStorage> storage) : m_storage(std::move(storage)) {}

    // Reads the value under `key` and hands its JSON to `decode`. A value
    // that is not JSON, or that `decode` rejects, counts as absent: an error
    // naming the key (never the value, which may be a credential) is logged
    // and the key removed, so one bad value cannot stop every later start.
    // Returns whether a value was decoded.
    bool load(const QString &key, const std::function<void(const nlohmann::ordered_json &)> &decode) const;
    // Writes `json` under `key`, or removes the key when there is nothing.
    void save(const QString &key, const nlohmann::ordered_json *json) const;

private:
    std::shared_ptr<ToolsStorage> m_storage;
};

} // namespace gs
