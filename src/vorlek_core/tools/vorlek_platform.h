#pragma once

#include "rest/http_client.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace gs {

// Where the brand core finds the application package, keeps downloaded fonts
// and gets its plain HTTP client. The defaults serve the running display;
// tests install their own instance before the brand core runs.
struct VorlekPlatform {
    // Bodies of configuration documents and font files beyond this are refused.
    static constexpr qint64 kMaxDownloadBytes = 8 * 1024 * 1024;

    // Folder holding "assets/..." and "FontManifest.json"; the compiled-in
    // resources by default.
    QString packageRoot = QStringLiteral(":/");
    // Empty: the per-user application data folder + "/fonts".
    QString localFontFolder;
    // Empty: a client without interceptors, token or logging.
    std::function<std::shared_ptr<HttpClient>()> makeHttpClient;

    // The installed instance, else the defaults.
    static const VorlekPlatform &current();
    // The installed instance, or nullptr while the defaults serve.
    static std::shared_ptr<const VorlekPlatform> installed();
    // Makes `platform` the current one (nullptr: back to the defaults). Only
    // while nothing of the brand core runs: a reference from current() does
    // not outlive the instance it came from.
    static void install(std::shared_ptr<const VorlekPlatform> platform);

    QString fontFolder() const;
    std::shared_ptr<HttpClient> plainHttpClient() const;
    // Bytes of a packaged file by its package path ("assets/build_config.json").
    std::optional<QByteArray> loadAsset(const QString &path) const;
    // The same bytes, for a file kept for the whole run (a font face): a
    // compiled-in file stored as it is comes without a copy, its bytes left
    // in the program's read-only pages, with no terminating zero.
    std::optional<QByteArray> loadLastingAsset(const QString &path) const;
    // Package paths of the files under `folder` ("assets/fonts"), sorted.
    QStringList assetList(const QString &folder) const;
};

} // namespace gs
