#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace gs {

// The device name sent with connect and subscribe. Only an explicitly
// stored name is used; a desktop has no platform device name to look up.
class ToolsStorage;

class ServiceDevice {
public:
    // `storage` holds the stored name; none means no name is stored.
    explicit ServiceDevice(std::shared_ptr<ToolsStorage> storage) : m_storage(std::move(storage)) {}
    void init();
    QCoro::Task<QString> getDeviceName();
    static constexpr auto kKeyDeviceName = "ServiceDevice.keyDeviceName";

private:
    std::shared_ptr<ToolsStorage> m_storage;
    std::optional<QString> m_name;
};

} // namespace gs
