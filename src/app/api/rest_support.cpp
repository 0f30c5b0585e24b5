#include "rest_support.h"

#include "config/config.h"
#include "registry.h"

namespace gs {

QUrl serviceUrl(const QString &settingKey, const std::optional<QString> &baseOverride, const QString &encodedPath)
{
    QString base = baseOverride ? *baseOverride : registry().get<Config>().setting(settingKey).value_or(QString());
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        throw SettingsError(settingKey + QStringLiteral(" is not configured"));
    // Joined as text: resolving against the base would drop its own path.
    const QUrl url(base + encodedPath, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw SettingsError(settingKey + QStringLiteral(" is not a valid URL"));
    return url;
}

} // namespace gs
