#pragma once

#include "config/deployment_settings.h"

#include <QList>
#include <QSslCertificate>
#include <QStringList>

namespace gs {

// The keys whose services receive a credential or the guest's data: over
// plain HTTP beyond this machine they would cross the network readable.
const QStringList &serviceUrlKeys();

// Refuses (SettingsError naming the key) a service URL that is plain
// http:// to a host other than this machine, unless allowInsecureHttp is
// true. Returns the warnings for what it lets through in clear: loopback
// addresses, as the demo and the tests use, or any host when allowed.
QStringList checkServiceLinks(const DeploymentSettings &settings);

// The authorities of trustedCaFile (none when it is unset); a file that is
// missing, unreadable or holds no certificate is a SettingsError naming the key.
QList<QSslCertificate> trustedAuthorities(const DeploymentSettings &settings);

// Every HTTPS client of the process (ours and the picture loader's) trusts
// these besides the system's authorities.
void trustAuthoritiesForHttps(const QList<QSslCertificate> &authorities);

} // namespace gs
