#pragma once

// The brand core's package, font folder and plain HTTP client, pointed at a
// temporary folder and a loopback server for tests.

#include "registry.h"
#include "rest/interceptor.h"
#include "vorlek_core/tools/vorlek_platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace gs::test {

// Records every URL the client asks for, then lets an "https://127.0.0.1"
// request reach the plain loopback server, so tests can see that the client
// insisted on TLS without standing up a certificate authority.
class LoopbackTlsInterceptor : public Interceptor {
public:
    QStringList requested;

    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        requested << request.url.toString();
        if (request.url.scheme() == QLatin1String("https") && request.url.host() == QLatin1String("127.0.0.1"))
            request.url.setScheme(QStringLiteral("http"));
        co_return request;
    }
};

struct VorlekSandbox {
    QTemporaryDir dir;
    std::shared_ptr<LoopbackTlsInterceptor> network = std::make_shared<LoopbackTlsInterceptor>();

    VorlekSandbox()
    {
        auto platform = std::make_shared<VorlekPlatform>();
        platform->packageRoot = packageRoot();
        platform->localFontFolder = fontFolder();
        auto interceptor = network;
        platform->makeHttpClient = [interceptor] {
            auto client = std::make_shared<HttpClient>();
            client->interceptors().push_back(interceptor);
            return client;
        };
        VorlekPlatform::install(platform);
        QDir().mkpath(packageRoot());
    }
    ~VorlekSandbox() { VorlekPlatform::install(nullptr); }
    VorlekSandbox(const VorlekSandbox &) = delete;
    VorlekSandbox &operator=(const VorlekSandbox &) = delete;

    QString packageRoot() const { return dir.path() + QStringLiteral("/package"); }
    QString fontFolder() const { return dir.path() + QStringLiteral("/fonts"); }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void package(const QString &path, const QByteArray &bytes) const { write(packageRoot() + QLatin1Char('/') + path, bytes); }
    void localFont(const QString &name, const QByteArray &bytes) const { write(fontFolder() + QLatin1Char('/') + name, bytes); }

    // Every file the code under test wrote: all but the package, relative to the sandbox.
    QStringList writtenFiles() const
    {
        QStringList out;
        QDir root(dir.path());
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = root.relativeFilePath(it.next());
            if (!relative.startsWith(QLatin1String("package/")))
                out << relative;
        }
        out.sort();
        return out;
    }
};

// A real font file (the bundled application font) to serve and register.
inline QByteArray sampleFontBytes()
{
    QFile file(QStringLiteral(":/assets/fonts/Inter-Regular.otf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace gs::test
