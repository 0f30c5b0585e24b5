#pragma once

#include "deployment_settings.h"
#include "registry.h"

#include <QString>
#include <optional>

namespace gs {

// The product configuration the services read where they need a
// product-dependent value.
class Config {
public:
    virtual ~Config() = default;
    virtual QString componentKey() const = 0;
    virtual const DeploymentSettings &settings() const = 0;

    std::optional<QString> setting(const QString &key) const { return settings().value(key); }
};

class ConfigProduct final : public Config {
public:
    explicit ConfigProduct(DeploymentSettings settings) : m_settings(std::move(settings)) {}
    QString componentKey() const override
    {
        return m_settings.valueOr(QStringLiteral("componentKey"), QString::fromLatin1(DeploymentSettings::kDefaultComponentKey));
    }
    const DeploymentSettings &settings() const override { return m_settings; }

private:
    DeploymentSettings m_settings;
};

// The registered configuration's component key; the built-in one where no
// configuration is registered (a service tried on its own).
inline QString configuredComponentKey()
{
    return registry().isRegistered<Config>() ? registry().get<Config>().componentKey()
                                             : QString::fromLatin1(DeploymentSettings::kDefaultComponentKey);
}

} // namespace gs
