#include "rest_support.h"

#include "config/deployment_settings.h"

namespace gs {

QUrl serviceUrl(const QString &settingKey, QString base, const QString &encodedPath)
{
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
