#include "app.h"
#include "composition.h"
#include "async.h"

#include "registry.h"
#include "kiosk/start_guard.h"
#include "api/auth_rest_client.h"
#include "api/payloads_rest_client.h"
#include "services/service_app_context.h"
#include "services/service_auth.h"
#include "services/service_connection_health.h"
#include "home/screen_home_model.h"
#include "service/service_dialogs.h"
#include "service/settings_pin_guard.h"
#include "services/service_display_scale.h"
#include "services/service_rabbit.h"
#include "api/terminals_rest_client.h"
#include "api/refresh_token_interceptor.h"
#include "config/config.h"
#include "services/service_device.h"
#include "services/image_cache_manager.h"
#include "services/service_dish_images.h"
#include "services/service_log_sender.h"
#include "services/service_terminals.h"
#include "tools/navigator.h"
#include "tools/tools_storage.h"
#include "services/service_payloads.h"
#include "error_reporting/error_reporter.h"
#include "support/app/support_di.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/translate/translate.h"
#include "vorlek_core/translate/translator_service.h"
#include "services/service_assets.h"
#include "vorlek_core/services/service_vorlek_build_config.h"
#include "vorlek_core/services/service_vorlek_debug.h"

namespace gs {

namespace {

LokiSettings lokiSettings()
{
    LokiSettings loki;
    if (!registry().isRegistered<Config>())
        return loki;
    const Config &config = registry().get<Config>();
    loki.url = config.setting(QStringLiteral("lokiUrl")).value_or(QString());
    loki.user = config.setting(QStringLiteral("lokiUser")).value_or(QString());
    loki.password = config.setting(QStringLiteral("lokiPassword")).value_or(QString());
    loki.tenant = config.setting(QStringLiteral("lokiTenant")).value_or(loki.tenant);
    bool ok = false;
    const int seconds = config.setting(QStringLiteral("lokiPushSeconds")).value_or(QString()).toInt(&ok);
    if (ok && seconds > 0)
        loki.pushPeriod = std::chrono::seconds(seconds);
    return loki;
}

// The display's own id and the order on screen, read when a push leaves.
ServiceLogSender::Labels currentLogLabels()
{
    auto &reg = registry();
    const QString guestId = reg.isReady<ServiceTerminals>() ? reg.get<ServiceTerminals>().terminalId() : QString();
    std::shared_ptr<const AppContext> context;
    if (reg.isReady<ServiceAppContext>())
        context = reg.get<ServiceAppContext>().context();
    return ServiceLogSender::labelsOf(guestId, context.get());
}

} // namespace

ServiceTerminals::Links terminalsLinks(ServiceTerminals::ConnectionLink connection)
{
    ServiceTerminals::Links links;
    links.connection = std::move(connection);
    if (registry().isRegistered<ToolsStorage>())
        links.storage = registry().getShared<ToolsStorage>();
    if (registry().isRegistered<ServiceConnectionHealth>())
        links.health = registry().getShared<ServiceConnectionHealth>();
    links.componentKey = [] { return configuredComponentKey(); };
    links.defaultSettingsPin = [] {
        return registry().isRegistered<Config>() ? registry().get<Config>().setting(QStringLiteral("defaultSettingsPin")).value_or(QString())
                                                 : QString();
    };
    links.deviceName = []() -> QCoro::Task<QString> { return registry().get<ServiceDevice>().getDeviceName(); };
    links.startListen = [](RabbitMQConfig credentials) -> QCoro::Task<void> { return registry().get<ServiceRabbit>().startListen(std::move(credentials)); };
    links.applyContext = [](const AppContext &context) { registry().get<ServiceAppContext>().setContext(context); };
    links.navigator = []() -> Navigator * { return registry().isRegistered<Navigator>() ? &registry().get<Navigator>() : nullptr; };
    return links;
}

ServiceRabbit::Links withRegistryOutlets(ServiceRabbit::Links links)
{
    links.applyContext = [](const AppContext &context) {
        if (registry().isRegistered<ServiceAppContext>())
            registry().get<ServiceAppContext>().setContext(context);
    };
    if (registry().isRegistered<ServiceConnectionHealth>())
        links.health = registry().getShared<ServiceConnectionHealth>();
    links.reportError = [](const std::exception_ptr &error) {
        if (registry().isRegistered<ErrorReporter>())
            registry().get<ErrorReporter>().captureException(error);
    };
    return links;
}

ServiceAuth::Links authLinks()
{
    ServiceAuth::Links links;
    links.client = [] { return registry().getShared<AuthRestClient>(); };
    links.account = [] {
        const Config &config = registry().get<Config>();
        return ServiceAuth::Account{config.setting(QStringLiteral("authPassword")).value_or(QString()),
                                    config.setting(QStringLiteral("authRealm")).value_or(QStringLiteral("master")),
                                    config.setting(QStringLiteral("authUserName")).value_or(config.componentKey())};
    };
    links.clearPairing = [] { registry().get<ServicePayloads>().clear(); };
    return links;
}

namespace {

// The registered service, or null in set-ups without it.
template<class Service>
Service *registered()
{
    return registry().isRegistered<Service>() ? &registry().get<Service>() : nullptr;
}

} // namespace

ScreenHomeModel::Links homeLinks()
{
    ScreenHomeModel::Links links;
    links.design = [] { return registered<ServiceVorlekDesign>(); };
    links.scale = [] { return registered<ServiceDisplayScale>(); };
    // At the end of the run the measure may be gone already; it is not made again.
    links.removeScaleListener = [](quint64 listener) {
        if (registry().isReady<ServiceDisplayScale>())
            registry().get<ServiceDisplayScale>().removeListener(listener);
    };
    links.context = [] { return registered<ServiceAppContext>(); };
    links.placeholderImageBase = []() -> std::optional<QString> {
        const auto *config = registered<ServiceVorlekBuildConfig>();
        return config ? config->placeholderImageBase() : std::nullopt;
    };
    links.dishColor = [](const QString &url) -> std::optional<QColor> {
        auto *images = registered<ServiceDishImages>();
        return images ? images->getColor(url) : std::nullopt;
    };
    links.bus = []() -> ToolsEventBus & { return registry().get<ToolsEventBus>(); };
    links.disableDebug = [] {
        if (auto *debug = registered<ServiceVorlekDebug>())
            debug->setDebugEnabled(false);
    };
    links.startLogPush = [] {
        if (auto *sender = registered<ServiceLogSender>())
            sender->init();
    };
    links.markStartRetry = [] {
        if (auto *health = registered<ServiceConnectionHealth>())
            health->markStartRetry();
    };
    links.takeSafeMode = []() -> std::optional<int> {
        auto *guard = registered<StartGuard>();
        if (!guard || !guard->takeSafeMode())
            return std::nullopt;
        return guard->unfinishedStarts();
    };
    links.showConnect = [] { return registry().get<ServiceDialogs>().showConnect(false); };
    links.paired = [] { return registry().get<ServicePayloads>().data().has_value(); };
    links.auth = []() -> ServiceAuth & { return registry().get<ServiceAuth>(); };
    links.terminals = [] { return registered<ServiceTerminals>(); };
    links.navigator = []() -> Navigator & { return registry().get<Navigator>(); };
    // Only an alert that is up can be put away: no navigator is made for it.
    links.closeAlerts = [](const QString &tag) {
        if (registry().isReady<Navigator>())
            registry().get<Navigator>().closeAlerts(tag);
    };
    links.reportError = [](const std::exception_ptr &error) {
        if (registry().isReady<ErrorReporter>())
            registry().get<ErrorReporter>().captureException(error);
    };
    return links;
}

QCoro::Task<void> setupDI()
{
    // Made before the logger, which hands it every event from the first on.
    auto sender = std::make_shared<ServiceLogSender>(lokiSettings(), &currentLogLabels);
    registry().registerSingleton<ServiceLogSender>(sender);
    LogOutputs outputs;
    outputs.push_back(std::make_shared<LogSenderOutput>(sender));
    // The errors of a start that never gets over are what safe mode shows.
    if (registry().isRegistered<StartGuard>())
        outputs.push_back(StartGuard::errorOutput(registry().getShared<StartGuard>()));
    co_await setupSupportDI(std::move(outputs));
    auto &r = registry();
    // Branding: texts and design. The design service finds the build
    // configuration through BuildConfigSource, registered with its owner.
    r.registerLazySingleton<TranslatorService>([] { return std::make_shared<TranslatorService>(); });
    r.registerLazySingleton<Translate>([] { return std::make_shared<Translate>(); });
    r.registerLazySingleton<ServiceVorlekDesign>([] { return std::make_shared<ServiceVorlekDesign>(); });
    r.registerLazySingleton<ServiceVorlekDebug>([] { return std::make_shared<ServiceVorlekDebug>(); });
    // Brand configuration and packaged assets; the design service subscribes
    // to new build configurations through setOnBuildConfigUpdate.
    r.registerLazySingleton<ServiceVorlekBuildConfig>([] {
        const Config &config = registry().get<Config>();
        auto service = std::make_shared<ServiceVorlekBuildConfig>(ServiceVorlekBuildConfig::BackEnd{
            config.setting(QStringLiteral("configBackendUrl")).value_or(QString()),
            config.setting(QStringLiteral("configBackendSecret")).value_or(QString())});
        // A design the design service cannot read fails the new configuration.
        service->setOnBuildConfigUpdate([](const BuildConfig &) { registry().get<ServiceVorlekDesign>().onBuildConfigUpdate(); });
        return service;
    });
    r.registerLazySingleton<ServiceVorlekBaseUrl>([] { return std::make_shared<ServiceVorlekBaseUrl>(); });
    // The one file cache of every network picture.
    r.registerLazySingleton<ImageCacheManager>([] { return std::make_shared<ImageCacheManager>(); });
    r.registerLazySingleton<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(); });
    r.registerLazySingleton<ServiceAssets>([] {
        return std::make_shared<ServiceAssets>([] { return registry().get<ServiceVorlekBuildConfig>().getBuildConfig(); });
    });
    r.registerSingleton<BuildConfigSource>(std::make_shared<BuildConfigSource>(BuildConfigSource{
        [] {
            auto &service = registry().get<ServiceVorlekBuildConfig>();
            return service.hasBuildConfig() ? &service.getBuildConfig() : nullptr;
        },
        [] { return registry().get<ServiceVorlekBaseUrl>().getLocalization(); }}));
    r.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(authLinks()); });
    // The request pipeline's 401 rule reaches the same instance through this.
    r.registerLazySingleton<AuthSession>([] { return registry().getShared<ServiceAuth>(); });
    r.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
    r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
    r.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    r.registerLazySingleton<ScreenHomeModel>([] { return std::make_shared<ScreenHomeModel>(homeLinks()); });
    r.registerLazySingleton<ServiceDialogs>([] { return std::make_shared<ServiceDialogs>(); });
    r.registerLazySingleton<SettingsPinGuard>([] { return std::make_shared<SettingsPinGuard>(); });
    r.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(); });
    r.registerLazySingleton<ServiceTerminals>([] {
        return std::make_shared<ServiceTerminals>(registry().getShared<TerminalsRestClient>(),
                                                  terminalsLinks([]() -> std::optional<ServiceTerminals::PluginConnection> {
                                                      const auto &payload = registry().get<ServicePayloads>().data();
                                                      if (!payload)
                                                          return std::nullopt;
                                                      const Connection &c = payload->payload.connection;
                                                      return ServiceTerminals::PluginConnection{c.terminal_id, c.component_name};
                                                  }));
    });
    r.registerLazySingleton<ServiceRabbit>([] {
        auto rabbit = std::make_shared<ServiceRabbit>();
        ServiceRabbit::Links links;
        links.displayId = [] { return registry().get<ServiceTerminals>().terminalId(); };
        links.updateConfig = [](const Json &data) { registry().get<ServiceTerminals>().updateConfig(data); };
        links.resync = [] { detach(registry().get<ServiceTerminals>().resyncAfterOutage()); };
        links.pairedTerminalId = []() -> std::optional<QString> {
            const auto &payload = registry().get<ServicePayloads>().data();
            if (!payload || payload->payload.connection.terminal_id.isEmpty())
                return std::nullopt;
            return payload->payload.connection.terminal_id;
        };
        links.componentKey = [] { return configuredComponentKey(); };
        rabbit->setLinks(withRegistryOutlets(std::move(links)));
        return rabbit;
    });
    r.registerLazySingleton<TerminalsRestClient>([] {
        // Token handling: bearer rule, one refresh for requests refused at once.
        return std::make_shared<TerminalsRestClient>(QUrl(registry().get<Config>().setting(QStringLiteral("terminalsServiceUrl")).value_or(QString())),
                                                     RefreshTokenInterceptor::instanceClient(RefreshTokenInterceptor::Placement::AfterLog));
    });
    r.registerLazySingleton<AuthRestClient>([] { return std::make_shared<AuthRestClient>(); });
    r.registerLazySingleton<PayloadsRestClient>([] { return std::make_shared<PayloadsRestClient>(); });
}

} // namespace gs
