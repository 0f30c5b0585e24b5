/*
 * Resolves packaged files, the font folder and a plain HTTP client against one process-wide
 * platform instance. Installing replaces a shared pointer that later lookups of the current
 * instance read, falling back to a default-built one while it is null. Asset reads and listings
 * join the package root and a relative path the same way, so listed names can be passed back to
 * the loaders.
 */
#include "vorlek_platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QStandardPaths>

namespace gs {

namespace {

std::shared_ptr<const VorlekPlatform> &installedPlatform()
{
    static std::shared_ptr<const VorlekPlatform> platform;
    return platform;
}

} // namespace

const VorlekPlatform &VorlekPlatform::current()
{
    static const VorlekPlatform defaults;
    const auto &platform = installedPlatform();
    return platform ? *platform : defaults;
}

std::shared_ptr<const VorlekPlatform> VorlekPlatform::installed()
{
    return installedPlatform();
}

void VorlekPlatform::install(std::shared_ptr<const VorlekPlatform> platform)
{
    installedPlatform() = std::move(platform);
}

QString VorlekPlatform::fontFolder() const
{
    if (!localFontFolder.isEmpty())
        return localFontFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/fonts");
}

std::shared_ptr<HttpClient> VorlekPlatform::plainHttpClient() const
{
    auto client = makeHttpClient ? makeHttpClient() : std::make_shared<HttpClient>();
    // Set after either branch, so the limit also replaces one chosen by the installed factory.
    client->setMaxBodySize(kMaxDownloadBytes);
    return client;
}

static QString packagePath(const QString &root, const QString &path)
{
    // ":/" with "assets/a" gives ":/assets/a", and "/pkg" gives "/pkg/assets/a"; an empty path
    // leaves the root ending in a slash, which assetList() relies on.
    return root.endsWith(QLatin1Char('/')) ? root + path : root + QLatin1Char('/') + path;
}

// A missing file, a folder or a failed open gives nullopt, while an empty file gives an empty
// array.
std::optional<QByteArray> VorlekPlatform::loadAsset(const QString &path) const
{
    // Only files inside the package: names come from configuration documents.
    if (path.split(QLatin1Char('/')).contains(QStringLiteral("..")) || !QFileInfo(packagePath(packageRoot, path)).isFile())
        return std::nullopt;
    QFile file(packagePath(packageRoot, path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> VorlekPlatform::loadLastingAsset(const QString &path) const
{
    const QString full = packagePath(packageRoot, path);
    // The ".." test is repeated because this branch can return without reaching loadAsset().
    if (full.startsWith(QLatin1Char(':')) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        const QResource resource(full);
        // A compressed resource exposes its packed bytes through data(), so it must take the
        // copying path, where QFile unpacks it.
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
            return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
    }
    return loadAsset(path);
}

QStringList VorlekPlatform::assetList(const QString &folder) const
{
    const QString rootPath = packagePath(packageRoot, QString());
    QStringList out;
    QDirIterator it(packagePath(packageRoot, folder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(rootPath.size());
    // QDirIterator promises no order, so sorting keeps the result stable.
    out.sort();
    return out;
}

} // namespace gs
