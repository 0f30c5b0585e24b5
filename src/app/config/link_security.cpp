/*
 * Checks how the configured services are reached and widens the set of certificate authorities the
 * process trusts. checkServiceLinks() goes through the listed address keys and either throws or
 * returns warnings; trustedAuthorities() reads the extra certificates, and its result is meant for
 * trustAuthoritiesForHttps(), which puts them in Qt's process-wide default. That last step has to
 * come before the first HTTPS connection, as connections already made keep the configuration they
 * started with.
 */
#include "link_security.h"

#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QUrl>

namespace gs {

const QStringList &serviceUrlKeys()
{
    // The list checkServiceLinks() works through: a new address key whose service receives a
    // credential has to be added here, or it goes unchecked.
    static const QStringList keys = {QStringLiteral("tokenServiceUrl"), QStringLiteral("payloadServiceUrl"),
                                     QStringLiteral("terminalsServiceUrl"), QStringLiteral("lokiUrl"),
                                     QStringLiteral("errorReportingDsn"), QStringLiteral("configBackendUrl")};
    return keys;
}

namespace {

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Names are not resolved: any name but "localhost" gives a null address and counts as another
    // machine, even if it would lead back to this one.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QStringList checkServiceLinks(const DeploymentSettings &settings)
{
    const bool allowed = settings.value(QStringLiteral("allowInsecureHttp")) == QStringLiteral("true");
    QStringList warnings;
    for (const QString &key : serviceUrlKeys()) {
        const std::optional<QString> value = settings.value(key);
        if (!value)
            continue;
        const QUrl url(*value);
        if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            continue;
        // Only the host is named: a DSN's user part is its key.
        const QString host = url.host();
        // The first refused key ends the check, and the warnings gathered so far go with it. For a
        // loopback host, or with allowInsecureHttp on, the same address only adds a warning.
        if (!isLoopback(host) && !allowed)
            throw SettingsError(QStringLiteral("key \"%1\": plain http:// to %2 would send credentials in clear; use https:// "
                                               "(or set allowInsecureHttp to true)")
                                    .arg(key, host));
        warnings << QStringLiteral("Service link not encrypted: %1 (http://%2)").arg(key, host);
    }
    return warnings;
}

QList<QSslCertificate> trustedAuthorities(const DeploymentSettings &settings)
{
    const std::optional<QString> path = settings.value(QStringLiteral("trustedCaFile"));
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError(QStringLiteral("key \"trustedCaFile\": %1 cannot be read: %2").arg(*path, file.errorString()));
    // Text that holds no certificate gives an empty list and not an error, hence the check that
    // follows.
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        throw SettingsError(QStringLiteral("key \"trustedCaFile\": %1 holds no PEM certificate").arg(*path));
    return certificates;
}

void trustAuthoritiesForHttps(const QList<QSslCertificate> &authorities)
{
    if (authorities.isEmpty())
        return;
    // Starts from the current default and adds to it; a configuration built from nothing would
    // drop the authorities and options already set there.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace gs
