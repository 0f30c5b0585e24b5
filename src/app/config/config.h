/*
 * Gives services one read-only way to reach the deployment's values. Each lookup goes through
 * settings(), so an implementation supplies only the store and the component key.
 */
#pragma once

#include "deployment_settings.h"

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

    // Empty when the key has neither a non-empty stored value nor a default in knownKeys().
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

} // namespace gs
