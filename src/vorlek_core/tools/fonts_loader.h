#pragma once

#include "rest/http_types.h"
#include "vorlek_core/models/build_config.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QStringList>

namespace gs {

// Makes the font families a brand's design names available to the views:
// from the package, else from font files downloaded into the local font folder.
class FontsLoader {
public:
    // Registers every family the configuration names that the application
    // does not already declare. A font that cannot be registered fails it.
    static QCoro::Task<void> loadFonts(BuildConfig buildConfig);
    // Downloads the font files a configuration back-end document refers to
    // from `host` into the local font folder. The first failure fails it.
    static QCoro::Task<void> download(QString host, Json response);

    // Registers the fonts "FontManifest.json" declares and makes the first
    // declared family the application font; the declared families.
    static QStringList registerManifestFonts();

    // Every string under a "font_family" key, searching nested objects, in
    // order, without duplicates.
    static void collectFontFamilies(const Json &value, QStringList &into);
    static QStringList fontFamilies(const BuildConfig &buildConfig);
    static QStringList downloadReferences(const Json &response);
    // A downloaded font is kept under this name only when it cannot leave the
    // local font folder.
    static bool isSafeFontFileName(const QString &name);
    // "Brand-Bold.ttf" and "Brand-Bold.otf" are font files; "Brand.Bold.ttf" is not.
    static bool isLocalFontFileName(const QString &name);

private:
    // The font files in the local font folder, as "[FontsLoader.localFonts]" logs them.
    static QFileInfoList localFonts();
};

} // namespace gs
