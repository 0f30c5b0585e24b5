/*
 * Gathers the font names a design configuration mentions, fetches the font files it refers to into
 * a local folder, and hands font data to Qt under the names the views ask for. Downloading and
 * registering are separate steps that meet in the platform's font folder: a download leaves files
 * there, and a later load picks them up by the part of the file name before the first dot. Loading
 * skips families the manifest already declares, then tries packaged assets, then that folder. What
 * it registers lands in Qt's application-wide font database and substitution table, which the font
 * lookup for text styles consults. Without a GUI application nothing is registered, though
 * downloads still work.
 */
#include "fonts_loader.h"

#include "app_builder_exception.h"
#include "file_tools.h"
#include "logger/logger.h"
#include "vorlek_platform.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace gs {

namespace {

// The order here is the order in which families are first collected, and so the order in which
// they are loaded or downloaded.
const char *const kBlocks[] = {"design_config_basic", "design_config_classic", "design_config_modern"};

void appendUnique(QStringList &list, const QString &item)
{
    // A linear search keeps the first-seen order, which a set would lose.
    if (!list.contains(item))
        list << item;
}

// An object member, or an empty object when it is missing or not an object.
const Json &objectMember(const Json &object, const char *key)
{
    // Static, because the function returns a reference: a local empty object would be gone by the
    // time the caller reads it. A found member is returned as a reference into the argument, so
    // the argument must outlive its use.
    static const Json empty = Json::object();
    if (!object.is_object())
        return empty;
    auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : empty;
}

// A missing or null member counts as an empty list, but a member of another type throws, where
// objectMember would quietly give an empty object. A null "brands" is fine; "brands": "x" fails
// the caller.
const Json &arrayMember(const Json &object, const char *key)
{
    static const Json empty = Json::array();
    if (!object.is_object())
        return empty;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return empty;
    if (!it->is_array())
        throw AppError(QStringLiteral("\"%1\" must be a list").arg(QString::fromLatin1(key)));
    return *it;
}

void collectFromBlocks(const Json &designConfig, QStringList &into)
{
    for (const char *block : kBlocks)
        FontsLoader::collectFontFamilies(objectMember(designConfig, block), into);
}

void collectFromBlocks(const DesignConfig &designConfig, QStringList &into)
{
    // Going through JSON lets the typed configuration and the raw back-end document share one
    // search.
    collectFromBlocks(designConfig.toJson(), into);
}

QString listText(const QStringList &items, QChar open, QChar close)
{
    return open + items.join(QStringLiteral(", ")) + close;
}

struct ManifestEntry {
    QString family;
    QStringList assets;
};

// A manifest that is missing, does not parse or is not a list gives no entries and no error. An
// entry whose "fonts" is neither a list nor null still throws, through arrayMember.
std::vector<ManifestEntry> readManifest()
{
    std::vector<ManifestEntry> out;
    const auto bytes = VorlekPlatform::current().loadAsset(QStringLiteral("FontManifest.json"));
    if (!bytes)
        return out;
    // The last argument turns parse exceptions off: bad input yields a discarded value, which the
    // array check below rejects.
    const Json manifest = Json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    if (!manifest.is_array())
        return out;
    for (const Json &entry : manifest) {
        if (!entry.is_object())
            continue;
        ManifestEntry e;
        if (auto family = entry.find("family"); family != entry.end() && family->is_string())
            e.family = QString::fromStdString(family->get<std::string>());
        for (const Json &font : arrayMember(entry, "fonts"))
            if (font.is_object() && font.contains("asset") && font["asset"].is_string())
                e.assets << QString::fromStdString(font["asset"].get<std::string>());
        out.push_back(std::move(e));
    }
    return out;
}

// Registers `bytes`; views that ask for `family` get the font even when its
// own family name differs (a file "Brand-Bold.otf" usually declares "Brand").
void registerFont(const QString &family, const QByteArray &bytes)
{
    // Adding an application font makes Qt signal a font database change, on which the memo of
    // drawn faces in the text style code is cleared. The substitution below sends no such signal;
    // that memo carries substitutes in its key instead.
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id < 0)
        throw AppError(QStringLiteral("the font of family %1 could not be registered").arg(family));
    const QStringList declared = QFontDatabase::applicationFontFamilies(id);
    if (!declared.isEmpty() && !declared.contains(family))
        QFont::insertSubstitution(family, declared.first());
}

// Font files start with an sfnt tag; anything else (an error page, a
// truncated answer) is not worth handing to the font parser.
bool looksLikeFont(const QByteArray &bytes)
{
    // The first tag needs its explicit length: it begins with a zero byte, so without the 4 it
    // would be read as an empty string, and every answer starts with that.
    static const QByteArray tags[] = {QByteArray("\x00\x01\x00\x00", 4), QByteArray("OTTO"), QByteArray("true"),
                                      QByteArray("ttcf")};
    for (const QByteArray &tag : tags)
        if (bytes.startsWith(tag))
            return true;
    return false;
}

// The font database exists only beside a GUI application (not in headless tools).
bool canRegisterFonts()
{
    // The cast also gives null when no application object exists at all.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// Descends into objects but not into lists. A "font_family" whose value is an object is searched
// like any other member, and one holding a number or null is ignored.
void FontsLoader::collectFontFamilies(const Json &value, QStringList &into)
{
    if (!value.is_object())
        return;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.key() == "font_family" && it->is_string())
            appendUnique(into, QString::fromStdString(it->get<std::string>()));
        else if (it->is_object())
            collectFontFamilies(*it, into);
    }
}

// General configuration first, then each localization followed by its own brands.
QStringList FontsLoader::fontFamilies(const BuildConfig &buildConfig)
{
    QStringList families;
    collectFromBlocks(buildConfig.generalConfig.designConfig, families);
    for (const Localization &localization : buildConfig.localizations) {
        collectFromBlocks(localization.designConfig, families);
        for (const Brand &brand : localization.brands)
            collectFromBlocks(brand.designConfig, families);
    }
    return families;
}

// Here the "font_family" values are read as possible file paths, and download sorts out the plain
// names. The nesting is the reverse of the built configuration: localizations sit inside brands.
QStringList FontsLoader::downloadReferences(const Json &response)
{
    QStringList references;
    const Json &general = objectMember(response, "general_config");
    if (general.contains("config"))
        collectFromBlocks(objectMember(general, "config"), references);
    for (const Json &brand : arrayMember(response, "brands")) {
        collectFromBlocks(objectMember(brand, "config"), references);
        for (const Json &localization : arrayMember(brand, "localizations"))
            collectFromBlocks(objectMember(localization, "config"), references);
    }
    return references;
}

bool FontsLoader::isSafeFontFileName(const QString &name)
{
    // An empty name arises from a reference ending in a slash. Backslashes separate folders on
    // Windows, and a zero character would end the path early in system calls. The leading-dot rule
    // also keeps out hidden files.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) && !name.startsWith(QLatin1Char('.'));
}

bool FontsLoader::isLocalFontFileName(const QString &name)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    return parts.size() >= 2 && (parts[1] == QLatin1String("ttf") || parts[1] == QLatin1String("otf"));
}

QFileInfoList FontsLoader::localFonts()
{
    // Sorting by name makes the choice repeatable: with both "Brand.otf" and "Brand.ttf" present,
    // loadFonts takes the first match, the otf file.
    const QFileInfoList files = QDir(VorlekPlatform::current().fontFolder()).entryInfoList(QDir::Files, QDir::Name);
    logI(QStringLiteral("Found ") + QString::number(files.size()) + QStringLiteral(" files in local dir"));
    QFileInfoList kept;
    for (const QFileInfo &file : files) {
        if (!FontsLoader::isLocalFontFileName(file.fileName()))
            continue;
        logI(QStringLiteral("Found font ") + file.fileName() + QStringLiteral(" files in local dir"));
        kept << file;
    }
    return kept;
}

QCoro::Task<void> FontsLoader::loadFonts(BuildConfig buildConfig)
{
    const QStringList families = fontFamilies(buildConfig);
    logI(QStringLiteral("Founded fonts ") + listText(families, QLatin1Char('{'), QLatin1Char('}')));
    if (!canRegisterFonts()) {
        logW(QStringLiteral("No GUI application: fonts are not registered"));
        co_return;
    }
    const VorlekPlatform &platform = VorlekPlatform::current();
    const QStringList packaged = platform.assetList(QStringLiteral("assets/fonts"));
    const std::vector<ManifestEntry> manifest = readManifest();
    const QFileInfoList local = localFonts();

    for (const QString &family : families) {
        const bool declared = std::any_of(manifest.begin(), manifest.end(),
                                          [&](const ManifestEntry &e) { return e.family.contains(family); });
        if (declared) {
            logT(QStringLiteral("Skip font family ") + family + QStringLiteral(" from FontManifest"));
            continue;
        }
        // Each branch below fills this, throws or moves on to the next family, so it holds a value
        // when registerFont dereferences it.
        std::optional<QByteArray> bytes;
        const QString prefix = QStringLiteral("assets/fonts/") + family;
        auto asset = std::find_if(packaged.begin(), packaged.end(), [&](const QString &p) { return p.startsWith(prefix); });
        if (asset != packaged.end()) {
            bytes = platform.loadAsset(*asset);
            if (!bytes)
                throw AppError(QStringLiteral("the packaged font %1 cannot be read").arg(*asset));
        } else {
            logW(QStringLiteral("Not found asset for font family ") + family + QStringLiteral(" trying load in local"));
            auto file = std::find_if(local.begin(), local.end(), [&](const QFileInfo &f) {
                // The whole name before the first dot must equal the family: "Brand-Bold.ttf"
                // serves "Brand-Bold", not "Brand".
                return f.fileName().section(QLatin1Char('.'), 0, 0) == family;
            });
            // A family with no file anywhere is left to the views' fallback fonts; a file that
            // exists but cannot be read or registered is an error.
            if (file == local.end())
                continue;
            logI(QStringLiteral("Found local file for font family ") + file->fileName());
            QFile f(file->filePath());
            if (!f.open(QIODevice::ReadOnly))
                throw AppError(QStringLiteral("the local font %1 cannot be read: %2").arg(file->fileName(), f.errorString()));
            bytes = f.readAll();
        }
        registerFont(family, *bytes);
    }
    co_return;
}

// Files are fetched one after another, so those saved before a failure stay in the folder. Nothing
// is registered here; run loadFonts afterwards for that.
QCoro::Task<void> FontsLoader::download(QString host, Json response)
{
    const QStringList references = downloadReferences(response);
    sdkPrint(QStringLiteral("FontsLoader. Founded fonts ") + listText(references, QLatin1Char('['), QLatin1Char(']')));
    const QString folder = VorlekPlatform::current().fontFolder();
    for (const QString &reference : references) {
        // A plain family name such as "Roboto" has no slash and nothing to fetch, while
        // "fonts/Brand-Bold.ttf" passes.
        if (!reference.contains(QLatin1Char('/')) || !reference.contains(QLatin1Char('.')))
            continue;
        sdkPrint(QStringLiteral("Trying load font ") + reference);
        const QString failure = QStringLiteral("Failed load font: [") + reference + QLatin1Char(']');
        const QString fileName = reference.section(QLatin1Char('/'), -1);
        // Checked before the request, since this name is later joined to the folder path.
        if (!isSafeFontFileName(fileName))
            throwError(failure, std::make_exception_ptr(AppError(QStringLiteral("the file name \"%1\" would leave the font folder").arg(fileName))));
        QByteArray bytes;
        try {
            // Fonts reach the font parser: fetched over TLS only.
            const QString path = reference.startsWith(QLatin1Char('/')) ? reference.mid(1) : reference;
            // The host must come without a scheme or trailing slash. With the leading slash
            // dropped above, "/fonts/Brand.ttf" and "fonts/Brand.ttf" both ask for the same
            // address.
            auto loading = vorlek::loadFile(QStringLiteral("https://") + host + QLatin1Char('/'),
                                            QString(path).replace(QLatin1String("http://"), QLatin1String("https://")));
            bytes = co_await std::move(loading);
        } catch (...) {
            throwError(failure, std::current_exception());
        }
        if (!looksLikeFont(bytes))
            throwError(failure, std::make_exception_ptr(AppError(QStringLiteral("the answer is not a font file"))));
        sdkPrint(QStringLiteral("Saving font ") + reference + QStringLiteral(" to assets"));
        // Needed because saveFile expects the folder to exist; mkpath also succeeds when it
        // already does.
        if (!QDir().mkpath(folder))
            throwError(failure, std::make_exception_ptr(AppError(QStringLiteral("the font folder %1 cannot be created").arg(folder))));
        auto saving = vorlek::saveFile(bytes, folder + QLatin1Char('/') + fileName);
        co_await std::move(saving);
    }
}

QStringList FontsLoader::registerManifestFonts()
{
    QStringList families;
    if (!canRegisterFonts())
        return families;
    // Remembers what each asset declared, so a file listed under several families is registered
    // once. A failure is stored as an empty list, so it is neither retried nor warned about again.
    QHash<QString, QStringList> declaredByAsset;
    const VorlekPlatform &platform = VorlekPlatform::current();
    for (const ManifestEntry &entry : readManifest()) {
        QStringList provided;
        for (const QString &asset : entry.assets) {
            if (!declaredByAsset.contains(asset)) {
                const auto bytes = platform.loadLastingAsset(asset);
                const int id = bytes ? QFontDatabase::addApplicationFontFromData(*bytes) : -1;
                if (id < 0)
                    logW(QStringLiteral("Declared font ") + asset + QStringLiteral(" cannot be registered"));
                declaredByAsset.insert(asset, id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id));
            }
            provided << declaredByAsset.value(asset);
        }
        // A family the manifest declares under another name (the built-in
        // styles' "Pragmatica") renders with the files listed for it.
        if (!provided.isEmpty() && !provided.contains(entry.family))
            QFont::insertSubstitution(entry.family, provided.first());
        appendUnique(families, entry.family);
    }
    if (!families.isEmpty()) {
        // Starting from the current application font keeps its size and other settings. The whole
        // list is set, so later families serve as fallbacks for the first.
        QFont font = QGuiApplication::font();
        font.setFamilies(families);
        QGuiApplication::setFont(font);
    }
    return families;
}

} // namespace gs
