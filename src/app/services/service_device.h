#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace gs {

// The device name sent with connect and subscribe. Only an explicitly
// stored name is used; a desktop has no platform device name to look up.
class ServiceDevice {
public:
    void init();
    QCoro::Task<QString> getDeviceName();
    static constexpr auto kKeyDeviceName = "ServiceDevice.keyDeviceName";

private:
    std::optional<QString> m_name;
};

} // namespace gs
