/*
 * Reads a JSON key table once at start-up, tries to load every path it lists plus the configured
 * preloader image, and remembers per path whether that worked. init() fills the maps in this order
 * and then starts the font registration without waiting for it. isAssetExists() answers from those
 * maps alone, so before init() it returns false for everything. The loaded bytes are dropped: this
 * is a presence check, not a cache.
 */
#include "service_assets.h"

#include "async.h"
#include "logger/logger.h"
#include "vorlek_core/tools/fonts_loader.h"
#include "vorlek_core/tools/vorlek_platform.h"

namespace gs {

ServiceAssets::ServiceAssets(BuildConfigSource buildConfigSource, std::function<void(const std::exception_ptr &)> reportError)
    : m_buildConfigSource(std::move(buildConfigSource)), m_reportError(std::move(reportError))
{
}

QCoro::Task<void> ServiceAssets::init()
{
    if (m_initialised) {
        logT(QStringLiteral("Skip - already init"));
        co_return;
    }
    // Set before any work, so a later call is skipped even when this run meets an error.
    m_initialised = true;
    try {
        const QString listPath = QStringLiteral("assets/build_assets.json");
        const auto list = VorlekPlatform::current().loadAsset(listPath);
        if (!list)
            throw AppError(QStringLiteral("the asset %1 cannot be read").arg(listPath));
        // A blank file counts as an empty table; handing it to the parser would throw.
        if (!list->trimmed().isEmpty()) {
            const Json keys = Json::parse(list->constData(), list->constData() + list->size());
            if (!keys.is_object())
                throw AppError(QStringLiteral("%1 must hold a JSON object").arg(listPath));
            QMap<QString, QString> table;
            for (auto it = keys.begin(); it != keys.end(); ++it) {
                if (!it->is_string())
                    throw AppError(QStringLiteral("%1: the path of \"%2\" must be text").arg(listPath, QString::fromStdString(it.key())));
                table.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
            }
            // Assigned after the whole table has passed, so one value that is not text leaves
            // m_keys empty rather than half filled.
            m_keys = table;
        }
        for (const QString &path : std::as_const(m_keys))
            loadAsset(path);
    } catch (...) {
        // A bad table ends just this step; the preloader and the fonts below still get their turn.
        const auto error = std::current_exception();
        logE(QStringLiteral("Failed load assets"), errorText(error));
        if (m_reportError)
            m_reportError(error);
    }
    m_buildConfig = m_buildConfigSource();
    const std::optional<QString> &preloader = m_buildConfig->generalConfig.designConfig.preloader_file;
    // Keeps what follows the last slash: "a/b/logo.png" is looked for as "assets/images/logo.png".
    // A value ending in a slash gives an empty name and is skipped.
    const QString preloaderName = preloader ? preloader->section(QLatin1Char('/'), -1) : QString();
    if (!preloaderName.isEmpty())
        loadAsset(QStringLiteral("assets/images/") + preloaderName);
    detach(FontsLoader::loadFonts(*m_buildConfig));
}

std::optional<QByteArray> ServiceAssets::loadAsset(const QString &path)
{
    logI(QStringLiteral("Попытка загрузить файл: ") + path);
    auto bytes = VorlekPlatform::current().loadAsset(path);
    // A failed load is stored as false, which isAssetExists() returns directly.
    m_exists.insert(path, bytes.has_value());
    if (bytes)
        logI(QStringLiteral("Файл ") + path + QStringLiteral(" успешно загружен"));
    else
        logI(QStringLiteral("Ошибка при загрузке файла: ") + path + QStringLiteral(". Файл не существует или недоступен."));
    return bytes;
}

bool ServiceAssets::isAssetExists(const QString &pathOrKey) const
{
    // A path that was tried wins over a key with the same text. A key misses here and is followed
    // through m_keys to the result of its path.
    if (auto it = m_exists.find(pathOrKey); it != m_exists.end())
        return *it;
    if (auto key = m_keys.find(pathOrKey); key != m_keys.end())
        return m_exists.value(*key, false);
    return false;
}

QString designedAsset(const std::optional<QString> &activePreset)
{
    if (activePreset == QLatin1String("classic"))
        return QStringLiteral("assets/classic/image_promo.png");
    if (activePreset == QLatin1String("modern"))
        return QStringLiteral("assets/modern/image_promo.png");
    return QStringLiteral("assets/basic/image_promo.png");
}

} // namespace gs
