/*
 * Finds a build configuration by trying sources in turn and hands it to a listener. init tries the
 * shipped asset unless the debug URL is switched on; initDev then asks the back end and falls back
 * to the built-in document when that fails. Each source ends in setBuildConfig, which stores the
 * configuration and calls the listener, so the listener must be registered before init to be told.
 * Both the configuration and the fonts go through fetchDocument, whose exceptions lead to the
 * fallback.
 */
#include "service_vorlek_build_config.h"

#include "input_limits.h"

#include "logger/logger.h"
#include "rest/mask.h"
#include "vorlek_core/tools/fonts_loader.h"
#include "vorlek_core/tools/vorlek_platform.h"

#include <QRegularExpression>
#include <QUrl>

namespace gs {

namespace {

void info(const QString &message)
{
    logger().i(message);
}

// The first frame of a failure's trace that is not the trace capture itself.
QString raiseSite(const QString &trace)
{
    static const char *const capture[] = {"boost::stacktrace", "std::_Construct", "std::__shared", "std::_Sp_",
                                          "std::make_shared", "std::allocate_shared", "::AppError(",
                                          "AppBuilderException::AppBuilderException", "gs::throwError"};
    // The back-reference matches a name repeated around "::", as in "Foo::Foo(", so constructor
    // frames are passed over along with the fragments listed above.
    static const QRegularExpression constructor(QStringLiteral("\\b(\\w+)::\\1\\("));
    const QStringList lines = trace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.contains(constructor) && std::none_of(std::begin(capture), std::end(capture), [&](const char *c) { return line.contains(QLatin1String(c)); }))
            return line.trimmed();
    }
    // When each frame was filtered out, the top one still gives the log something to show; an
    // empty trace gives an empty string.
    return lines.isEmpty() ? QString() : lines.first().trimmed();
}

// The back end is reached over TLS only, whatever the configured URL says.
QString secureUrl(QString url)
{
    return url.replace(QLatin1String("http://"), QLatin1String("https://"));
}

// host[:port] of a URL; the font files live on the same server.
QString hostOf(const QString &url)
{
    // Path, query and user information are dropped. port() is -1 when the URL names none, so host
    // h alone gives "h", and with port 8443 it gives "h:8443".
    const QUrl parsed(url);
    return parsed.port() < 0 ? parsed.host() : parsed.host() + QLatin1Char(':') + QString::number(parsed.port());
}

} // namespace

ServiceVorlekBuildConfig::ServiceVorlekBuildConfig(BackEnd defaults) : m_defaults(std::move(defaults))
{
    restoreDebugDefaults();
}

void ServiceVorlekBuildConfig::restoreDebugDefaults()
{
    m_debugUrl = m_defaults.url;
    m_debugSecret = m_defaults.secret;
}

std::optional<QString> ServiceVorlekBuildConfig::placeholderImageBase() const
{
    const QString host = hostOf(m_debugUrl);
    if (!m_useDebugUrl || host.isEmpty())
        return std::nullopt;
    return QStringLiteral("https://") + host;
}

const BuildConfig &ServiceVorlekBuildConfig::debugConfig()
{
    // Built on first use and kept. It derives from the deployment defaults, so a later setDebugUrl
    // does not change it.
    if (!m_debugConfig) {
        const QUrl backEnd(m_defaults.url);
        // Keeps only scheme, host and port and adds the slash that server URLs end with: port 8443
        // and path /v1/config become a root ending in ":8443/". An unusable URL leaves the root
        // empty.
        const QString root = backEnd.isValid() && !backEnd.host().isEmpty()
            ? backEnd.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString() + QLatin1Char('/')
            : QString();
        // The arrays are spelled out because a nested brace list of string-led pairs would
        // otherwise be read as a JSON object.
        Json document = {
            {"general_config", {{"deep_link_schema", "vorlek://"}, {"config", {{"code_type", "qr"}}}}},
            {"localizations", Json::array({{{"name", ""}, {"server_url", root.toStdString()}, {"brands", Json::array({{{"name", "alpha"}}})}}})},
            {"texts_model", Json::object()},
        };
        m_debugConfig = BuildConfig::fromJson(document);
    }
    return *m_debugConfig;
}

const BuildConfig &ServiceVorlekBuildConfig::getBuildConfig() const
{
    if (!m_buildConfig)
        throw ProgrammingError(QStringLiteral("ServiceVorlekBuildConfig: the build configuration is read before it is set"));
    // The reference points into the stored configuration, so the next setBuildConfig changes what
    // its holder sees; copy it to keep a snapshot across a co_await.
    return *m_buildConfig;
}

void ServiceVorlekBuildConfig::setBuildConfig(BuildConfig config)
{
    // Stored before the listener runs, so that a listener calling getBuildConfig gets the new
    // value. If the listener throws, the new configuration stays stored until another call
    // replaces it.
    m_buildConfig = std::move(config);
    if (m_onBuildConfigUpdate)
        m_onBuildConfigUpdate(*m_buildConfig);
}

QCoro::Task<void> ServiceVorlekBuildConfig::init()
{
    info(QStringLiteral("[ServiceVorlekBuildConfig.init] вызван"));
    if (!m_useDebugUrl) {
        info(QStringLiteral("[ServiceVorlekBuildConfig.init] релизный режим"));
        auto fromFile = initFromFile();
        if (co_await std::move(fromFile))
            co_return;
    }
    auto dev = initDev();
    co_await std::move(dev);
}

QCoro::Task<bool> ServiceVorlekBuildConfig::initFromFile()
{
    info(QStringLiteral("[ServiceVorlekBuildConfig.initFromFile] вызван"));
    try {
        const QString path = QStringLiteral("assets/build_config.json");
        const auto bytes = VorlekPlatform::current().loadAsset(path);
        // Thrown into this function's own handler: a missing asset, bad JSON and a throwing
        // listener all end as false, which sends init on to initDev.
        if (!bytes)
            throw AppError(QStringLiteral("the asset %1 cannot be read").arg(path));
        info(QStringLiteral("[ServiceVorlekBuildConfig.initFromFile]") + QStringLiteral(" текст файла[") + maskBodyText(QString::fromUtf8(*bytes)) + QLatin1Char(']'));
        Json json;
        try {
            json = Json::parse(bytes->constData(), bytes->constData() + bytes->size());
        } catch (const Json::exception &e) {
            throw AppError(QStringLiteral("%1 is not JSON: %2").arg(path, QString::fromUtf8(e.what())));
        }
        if (!json.is_object())
            throw AppError(QStringLiteral("%1 must hold a JSON object").arg(path));
        setBuildConfig(BuildConfig::fromJson(json));
        info(QStringLiteral("[ServiceVorlekBuildConfig.initFromFile] завершен"));
        co_return true;
    } catch (...) {
        // A failed load is expected on a fresh install and handled by the next
        // step, so it is reported at info level with the error attached.
        logger().log(LogLevel::Info, QStringLiteral("[ServiceVorlekBuildConfig.initFromFile] Ошибка"), errorText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<void> ServiceVorlekBuildConfig::initDev()
{
    info(QStringLiteral("[ServiceVorlekBuildConfig.initDev] вызван"));
    std::exception_ptr failure;
    try {
        auto loading = initFromBackEnd();
        co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    logger().log(LogLevel::Info, QStringLiteral("[ServiceVorlekBuildConfig.initDev]") + QStringLiteral(" Ошибка загрузки, подстановка тестового конфига (in ")
                   + raiseSite(errorStackTrace(failure)) + QLatin1Char(')'),
               errorText(failure));
    // Passes a copy, so the cached test configuration stays intact. It also replaces a fetched
    // configuration whose fonts failed to load, since initFromBackEnd stores before it loads
    // fonts.
    setBuildConfig(debugConfig());
}

QCoro::Task<void> ServiceVorlekBuildConfig::initFromBackEnd()
{
    info(QStringLiteral("[ServiceVorlekBuildConfig._initFromBackEnd] вызван"));
    auto fetching = fetchFromBackEnd(m_debugSecret, m_debugUrl);
    BuildConfig fetched = co_await std::move(fetching);
    setBuildConfig(std::move(fetched));
    info(QStringLiteral("[ServiceVorlekBuildConfig._initFromBackEnd] Загрузка шрифтов"));
    auto fonts = setupFonts(m_debugSecret, m_debugUrl);
    co_await std::move(fonts);
    info(QStringLiteral("[ServiceVorlekBuildConfig._initFromBackEnd] завершен"));
}

// The strings are taken by value so the coroutine frame owns them while it is suspended; a setter
// called meanwhile cannot change the request.
QCoro::Task<Json> ServiceVorlekBuildConfig::fetchDocument(QString secret, QString url)
{
    // A default-constructed BackEnd has no URL; failing here, before any request, lets initDev
    // move on to the test configuration.
    if (url.isEmpty())
        throw AppError(QStringLiteral("no configuration back end is configured"));
    HttpRequest request;
    request.url = QUrl(secureUrl(url));
    if (!secret.isEmpty())
        request.setHeader("Authorization", secret.toUtf8());
    auto client = VorlekPlatform::current().plainHttpClient();
    auto fetching = client->fetch(std::move(request));
    const HttpResponse response = co_await std::move(fetching);
    // Checked on the raw bytes, because parsing itself is the cost to be avoided.
    if (const auto problem = jsonShapeProblem(std::string_view(response.body.constData(), std::size_t(response.body.size()))))
        throw ResponseDecodeError(QStringLiteral("the configuration back end answered with JSON too costly to read: %1").arg(*problem));
    try {
        co_return Json::parse(response.body.constData(), response.body.constData() + response.body.size());
    } catch (const Json::exception &e) {
        throw ResponseDecodeError(QStringLiteral("the configuration back end answered with no JSON: %1").arg(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<BuildConfig> ServiceVorlekBuildConfig::fetchFromBackEnd(QString secret, QString url)
{
    info(QStringLiteral("[ServiceVorlekBuildConfig.fetchFromBackEnd] вызван"));
    auto fetching = fetchDocument(std::move(secret), std::move(url));
    const Json body = co_await std::move(fetching);
    // Logged before the object check, so that an answer of the wrong kind can still be seen, with
    // masking applied first.
    info(QStringLiteral("[ServiceVorlekBuildConfig.fetchFromBackEnd]") + QStringLiteral(" ответ[") + jsonTextForm(maskJson(body)) + QLatin1Char(']'));
    if (!body.is_object())
        throw ResponseDecodeError(QStringLiteral("the configuration back end answered with no JSON object"));
    co_return BuildConfig::fromJson(body);
}

QCoro::Task<void> ServiceVorlekBuildConfig::setupFonts(QString secret, QString url)
{
    // Requests the document again: initFromBackEnd holds only the parsed BuildConfig by now, while
    // the font loader takes the raw JSON.
    auto fetching = fetchDocument(std::move(secret), std::move(url));
    const Json document = co_await std::move(fetching);
    auto downloading = FontsLoader::download(hostOf(m_debugUrl), document);
    co_await std::move(downloading);
}

} // namespace gs
