#pragma once

#include "models/payload.h"

#include <memory>
#include <optional>

namespace gs {

class ToolsStorage;

// The pairing: the payload that names the display's POS terminal, kept for
// the whole run and across restarts. Being paired means holding one.
class ServicePayloads {
public:
    static constexpr auto keyPayload = "ServicePayloads.keyPayload";

    // Keeps the pairing in `storage`; none keeps it for this run only.
    explicit ServicePayloads(std::shared_ptr<ToolsStorage> storage) : m_storage(std::move(storage)) {}

    // Loads the stored payload (once, at start-up, after ServiceAuth.init).
    void init();
    // Makes `payload` current and stores it; nothing removes it.
    void setData(std::optional<RootPayload> payload);
    void clear();

    const std::optional<RootPayload> &data() const { return m_data; }

private:
    std::shared_ptr<ToolsStorage> m_storage;
    std::optional<RootPayload> m_data;
};

} // namespace gs
