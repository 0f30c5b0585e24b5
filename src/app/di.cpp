/*
 * Wires the display's services through one registry. setupDI() registers how each service is made,
 * and the link functions build the sets of callbacks through which a service reaches the others.
 * As a rule a callback looks its service up when it is called, so services that need each other
 * can be made one after the other. The lookups differ in what they expect: serviceLink() needs the
 * service to be registered, registeredOrNone() accepts its absence but may make it, and
 * madeOrNone() answers only with one that exists already.
 */
#include "app.h"
#include "composition.h"
#include "async.h"

#include "registry.h"
#include "kiosk/start_guard.h"
#include "api/auth_rest_client.h"
#include "api/payloads_rest_client.h"
#include "services/service_app_context.h"
#include "services/service_auth.h"
#include "models/events.h"
#include "services/service_connection_health.h"
#include "services/diagnostics_state.h"
#include "home/screen_home_model.h"
#include "service/service_dialogs.h"
#include "service/settings_pin_guard.h"
#include "services/service_display_scale.h"
#include "services/service_rabbit.h"
#include "services/service_live_freshness.h"
#include "api/terminals_rest_client.h"
#include "api/refresh_token_interceptor.h"
#include "config/config.h"
#include "services/service_device.h"
#include "services/image_cache_manager.h"
#include "models/events.h"
#include "tools/tools_event_bus.h"
#include "services/service_dish_images.h"
#include "services/service_log_sender.h"
#include "services/service_terminals.h"
#include "tools/navigator.h"
#include "figma/tools_figma.h"
#include "logger/limited_console_output.h"
#include "logger/limited_file_output.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"
#include "tools/tools_storage.h"
#include "vorlek_core/tools/vorlek_platform.h"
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

// The registered instance, or none where the set-up has none.
template<class T>
T *registeredOrNone()
{
    // With a lazy registration get() makes the instance at its first use, so this call may build a
    // service. Where that is unwanted, as at the end of the run or while reporting an error,
    // madeOrNone() is the one to use.
    return registry().isRegistered<T>() ? &registry().get<T>() : nullptr;
}

// The instance once something made it; asking never makes one.
template<class T>
T *madeOrNone()
{
    return registry().isReady<T>() ? &registry().get<T>() : nullptr;
}

// Reports to the error reporter once start-up made it (a report is no reason
// to make one).
void reportToMadeReporter(const std::exception_ptr &error)
{
    if (ErrorReporter *reporter = madeOrNone<ErrorReporter>())
        reporter->captureException(error);
}

// Called once, at the very start of setupDI(), so the configuration has to be registered before
// that. Without it the defaults of LokiSettings stand, as they do for a tenant or period that is
// not set.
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
    // An absent or unreadable period leaves ok false and keeps the default of LokiSettings; "300"
    // gives 300 seconds.
    bool ok = false;
    const int seconds = config.setting(QStringLiteral("lokiPushSeconds")).value_or(QString()).toInt(&ok);
    if (ok && seconds > 0)
        loki.pushPeriod = std::chrono::seconds(seconds);
    return loki;
}

// The registered configuration's component key; the built-in one where no
// configuration is registered (a service tried on its own).
QString configuredComponentKey()
{
    const Config *config = registeredOrNone<Config>();
    return config ? config->componentKey() : QString::fromLatin1(DeploymentSettings::kDefaultComponentKey);
}

// The display's own id and the order on screen, read when a push leaves.
ServiceLogSender::Labels currentLogLabels()
{
    // The logger is at work before these services exist, so isReady() is asked and not
    // isRegistered(): a push must not be what makes the terminal service. Until they are made, the
    // labels come from an empty id and no context.
    auto &reg = registry();
    const QString guestId = reg.isReady<ServiceTerminals>() ? reg.get<ServiceTerminals>().terminalId() : QString();
    // Holds a share of the context while labelsOf() reads it through a plain pointer, so a context
    // replaced in the meantime stays alive until the labels are made.
    std::shared_ptr<const AppContext> context;
    if (reg.isReady<ServiceAppContext>())
        context = reg.get<ServiceAppContext>().context();
    return ServiceLogSender::labelsOf(guestId, context.get());
}

} // namespace

namespace {

// A link to a registered service, looked up when used: wiring builds none
// early, and a test that registers another instance is heard.
template<class Service>
std::function<Service &()> serviceLink()
{
    // For services the set-up cannot do without, since the result is a reference and has no way to
    // say "none". Where a service may be absent, use registeredOrNone().
    return []() -> Service & { return registry().get<Service>(); };
}

} // namespace

ServiceDialogs::Links dialogsLinks()
{
    ServiceDialogs::Links links;
    // The navigator link, like the terminals link below, is copied into the connect dialog's links
    // further down, so both have to be set before links.connect is filled.
    links.navigator = serviceLink<Navigator>();
    links.payloads = serviceLink<ServicePayloads>();
    links.terminals = serviceLink<ServiceTerminals>();
    links.clearContext = [] { registry().get<ServiceAppContext>().clear(); };
    links.homeShown = [] { return registry().get<ScreenHomeModel>().isShown(); };
    links.switchedOff = [] { return diagnosticsSwitchedOff(diagnosticsLinks()); };
    // These members are copied or looked up for the dialog's model. The start error is an empty
    // text where no start guard is registered, and an error is reported only to a reporter that
    // already exists.
    links.connect = DialogConnectModel::Links{
        .startError = [] { return registry().isRegistered<StartGuard>() ? registry().get<StartGuard>().safeModeText() : QString(); },
        .auth = serviceLink<ServiceAuth>(),
        .client = [] { return registry().getShared<PayloadsRestClient>(); },
        .reportError = &reportToMadeReporter,
        .navigator = links.navigator,
        .keepPairing = [](const RootPayload &payload) { registry().get<ServicePayloads>().setData(payload); },
        .terminals = links.terminals,
        .requests = requestOutlets(),
    };
    // The PIN is asked of a terminal service only once start-up made one.
    links.settingsPin = DialogSettingsPinModel::Links{
        .settingsPin =
            [] {
                // Until the terminal service is made the answer is an empty text. Asking through
                // serviceLink() would make the service, and with it its REST client, just because
                // the PIN dialog opened.
                const ServiceTerminals *terminals = madeOrNone<ServiceTerminals>();
                return terminals ? terminals->getSettingsPin() : QString();
            },
        .guard = serviceLink<SettingsPinGuard>(),
    };
    return links;
}

namespace {

// Where one is registered, the event bus tells the screens the design changed.
void announceDesignUpdate()
{
    // Part of the design service's links and of the debug screen's. In a set-up without a bus it
    // does nothing, so a design can change there without screens.
    if (registry().isRegistered<ToolsEventBus>())
        registry().get<ToolsEventBus>().post(EventDesignUpdate{});
}

} // namespace

namespace {

// The registered source's configuration, or nullptr (none registered or
// nothing set yet).
const BuildConfig *currentBuildConfig()
{
    const BuildConfigSource *source = registeredOrNone<BuildConfigSource>();
    // Both tests are needed: the source may be absent, and its current function may be unset, in
    // which case calling it would throw. The pointer leads to the configuration service's own
    // object, not to a copy.
    return source && source->current ? source->current() : nullptr;
}

} // namespace

ServiceVorlekDesign::Links designLinks()
{
    return ServiceVorlekDesign::Links{
        .buildConfig = &currentBuildConfig,
        .localization =
            [] {
                // The same two tests as for the configuration; a default-made Localization takes
                // the place of a missing one.
                const BuildConfigSource *source = registeredOrNone<BuildConfigSource>();
                return source && source->localization ? source->localization() : Localization();
            },
        // Before the preferences are loaded the switch reads as off.
        .useDefaultConfig =
            [] {
                ToolsStorage *storage = registeredOrNone<ToolsStorage>();
                return storage && storage->isInitialised() && storage->getBool(QString::fromLatin1(kKeyUseDefaultConfig));
            },
        .announceUpdate = &announceDesignUpdate,
    };
}

TextSources textSources()
{
    // None from brandText or translation means that this source has no text for the name or is not
    // registered. As each lookup waits for a text to be asked for, the sources can be set before
    // the services behind them exist.
    return TextSources{
        .brandText = [](const QString &name) -> std::optional<QString> {
            const BuildConfig *config = currentBuildConfig();
            return config ? config->getTranslate(name) : std::nullopt;
        },
        .translation = [](const QString &name) -> std::optional<QString> {
            const Translate *table = registeredOrNone<Translate>();
            return table ? table->getTranslate(name) : std::nullopt;
        },
        .upperCaseByDefault =
            [] {
                // Without a design service the switch counts as on.
                const ServiceVorlekDesign *design = registeredOrNone<ServiceVorlekDesign>();
                return design ? design->designConfig().isDefaultUpperCase() : true;
            },
    };
}

ScreenLogsModel::Links screenLogsLinks()
{
    // The instances of registeredOrNone() have the signature these links need, so they serve as
    // links themselves; each call asks the registry again and may answer none.
    return ScreenLogsModel::Links{
        .history = &registeredOrNone<LimitedConsoleOutput>,
        .file = &registeredOrNone<LimitedFileOutput>,
        .messageBar = messageBarLink(),
    };
}

FigmaOverlayModel::Links figmaOverlayLinks()
{
    return FigmaOverlayModel::Links{
        .figma = []() -> ToolsFigma * {
            // The tool is held back until the preferences are loaded. A missing tool, a missing
            // store and one that is not loaded yet all end in none, and the store is not looked up
            // when there is no tool.
            ToolsFigma *figma = registeredOrNone<ToolsFigma>();
            ToolsStorage *storage = figma ? registeredOrNone<ToolsStorage>() : nullptr;
            return storage && storage->isInitialised() ? figma : nullptr;
        },
        .bus = &registeredOrNone<ToolsEventBus>,
    };
}

std::function<ToolsFlushbar *()> messageBarLink()
{
    return &registeredOrNone<ToolsFlushbar>;
}

ScreenDebugModel::Links debugModelLinks()
{
    // Most of these are references without a "none" case, so the debug screen works only in a
    // set-up that registers all the services named here.
    return ScreenDebugModel::Links{
        .debug = serviceLink<ServiceVorlekDebug>(),
        .design = serviceLink<ServiceVorlekDesign>(),
        .buildConfig = serviceLink<ServiceVorlekBuildConfig>(),
        .storage = serviceLink<ToolsStorage>(),
        .progress = serviceLink<ToolsProgressIndicator>(),
        .flushbar = serviceLink<ToolsFlushbar>(),
        .announceDesign = &announceDesignUpdate,
        .forgetPairing = [] { registry().get<ServiceAuth>().clearApp(); },
        // Only an installed platform names a package to look in.
        .loadAsset = [](const QString &path) -> std::optional<QByteArray> {
            const auto platform = VorlekPlatform::installed();
            if (!platform)
                return std::nullopt;
            return platform->loadAsset(path);
        },
    };
}

ServiceTerminals::Links terminalsLinks(ServiceTerminals::ConnectionLink connection)
{
    // The pairing comes from the caller, so a test can give a fixed one, while setupDI() passes a
    // lookup in ServicePayloads.
    ServiceTerminals::Links links;
    links.connection = std::move(connection);
    // Store and health are fetched now and not at use. They have to be registered before the
    // terminal service is made; one registered later is not noticed, and the service keeps its
    // share of those it got.
    links.storage = registeredStorage();
    if (registry().isRegistered<ServiceConnectionHealth>())
        links.health = registry().getShared<ServiceConnectionHealth>();
    links.componentKey = [] { return configuredComponentKey(); };
    links.defaultSettingsPin = [] {
        return registry().isRegistered<Config>() ? registry().get<Config>().setting(QStringLiteral("defaultSettingsPin")).value_or(QString())
                                                 : QString();
    };
    // This lambda and the next return the other service's task without awaiting it, so the
    // terminal service awaits that task itself and gets its result or its exception.
    links.deviceName = []() -> QCoro::Task<QString> { return registry().get<ServiceDevice>().getDeviceName(); };
    links.startListen = [](RabbitMQConfig credentials) -> QCoro::Task<void> { return registry().get<ServiceRabbit>().startListen(std::move(credentials)); };
    links.applyContext = [](const AppContext &context) { registry().get<ServiceAppContext>().setContext(context); };
    links.navigator = [] { return registeredOrNone<Navigator>(); };
    links.requests = requestOutlets();
    return links;
}

ServiceRabbit::Links withRegistryOutlets(ServiceRabbit::Links links)
{
    // Sets the context, health and error outlets, replacing what the caller put there, and leaves
    // the other links as they came. A context that arrives where no ServiceAppContext is
    // registered is dropped, whereas the terminal service's link of the same name requires one.
    links.applyContext = [](const AppContext &context) {
        if (ServiceAppContext *shown = registeredOrNone<ServiceAppContext>())
            shown->setContext(context);
    };
    if (registry().isRegistered<ServiceConnectionHealth>())
        links.health = registry().getShared<ServiceConnectionHealth>();
    links.reportError = registeredReporter();
    return links;
}

ServiceAuth::Links authLinks()
{
    ServiceAuth::Links links;
    links.client = [] { return registry().getShared<AuthRestClient>(); };
    // Read at each call. The three texts go in by position as password, realm and user name, and
    // as they share one type a swapped order would still compile. An unset user name becomes the
    // component key; the key table has no default for it.
    links.account = [] {
        const Config &config = registry().get<Config>();
        return ServiceAuth::Account{config.setting(QStringLiteral("authPassword")).value_or(QString()),
                                    config.setting(QStringLiteral("authRealm")).value_or(QStringLiteral("master")),
                                    config.setting(QStringLiteral("authUserName")).value_or(config.componentKey())};
    };
    links.clearPairing = [] { registry().get<ServicePayloads>().clear(); };
    links.storage = registeredStorage();
    links.requests = requestOutlets();
    return links;
}

std::shared_ptr<ToolsStorage> registeredStorage()
{
    // Gives a share in the store, which keeps it alive as long as a service holds it.
    // storageLink() gives a plain pointer instead, to be asked for again at each use.
    return registry().isRegistered<ToolsStorage>() ? registry().getShared<ToolsStorage>() : nullptr;
}

std::function<ToolsStorage *()> storageLink()
{
    return [] { return registeredOrNone<ToolsStorage>(); };
}

ServiceDishImages::Links dishImagesLinks()
{
    ServiceDishImages::Links links;
    links.storage = registeredStorage();
    links.cache = []() -> ImageCacheManager & { return registry().get<ImageCacheManager>(); };
    // None either because no design service is registered or because its design leaves
    // background_dish unset; the picture service cannot tell the two apart.
    links.mode = []() -> std::optional<QString> {
        const ServiceVorlekDesign *design = registeredOrNone<ServiceVorlekDesign>();
        return design ? design->designConfig().background_dish : std::nullopt;
    };
    // The event carries the picture's address, so a listener can tell which picture now has a
    // colour.
    links.colorFound = [](const QString &url) {
        if (registry().isRegistered<ToolsEventBus>())
            registry().get<ToolsEventBus>().post(EventDishImageLoaded{url});
    };
    return links;
}

ScreenHomeModel::Links homeLinks()
{
    ScreenHomeModel::Links links;
    links.design = [] { return registeredOrNone<ServiceVorlekDesign>(); };
    links.scale = [] { return registeredOrNone<ServiceDisplayScale>(); };
    // At the end of the run the measure may be gone already; it is not made again.
    links.removeScaleListener = [](quint64 listener) {
        if (ServiceDisplayScale *scale = madeOrNone<ServiceDisplayScale>())
            scale->removeListener(listener);
    };
    links.context = [] { return registeredOrNone<ServiceAppContext>(); };
    links.placeholderImageBase = []() -> std::optional<QString> {
        const auto *config = registeredOrNone<ServiceVorlekBuildConfig>();
        return config ? config->placeholderImageBase() : std::nullopt;
    };
    links.dishColor = [](const QString &url) -> std::optional<QColor> {
        auto *images = registeredOrNone<ServiceDishImages>();
        return images ? images->getColor(url) : std::nullopt;
    };
    links.bus = []() -> ToolsEventBus & { return registry().get<ToolsEventBus>(); };
    // Without a freshness service the screen counts as up to date.
    links.stale = [] {
        const ServiceLiveFreshness *freshness = registeredOrNone<ServiceLiveFreshness>();
        return freshness && freshness->stale();
    };
    links.disableDebug = [] {
        if (auto *debug = registeredOrNone<ServiceVorlekDebug>())
            debug->setDebugEnabled(false);
    };
    // setupDI() only makes the sender; its init() waits for the home screen to call this.
    links.startLogPush = [] {
        if (auto *sender = registeredOrNone<ServiceLogSender>())
            sender->init();
    };
    links.markStartRetry = [] {
        if (auto *health = registeredOrNone<ServiceConnectionHealth>())
            health->markStartRetry();
    };
    // The guard is asked first and the count is read only if it says yes: with three unfinished
    // starts the answer is 3, and without a guard or without safe mode it is none, which differs
    // from a count of 0.
    links.takeSafeMode = []() -> std::optional<int> {
        auto *guard = registeredOrNone<StartGuard>();
        if (!guard || !guard->takeSafeMode())
            return std::nullopt;
        return guard->unfinishedStarts();
    };
    links.showConnect = [] { return registry().get<ServiceDialogs>().showConnect(false); };
    links.paired = [] { return registry().get<ServicePayloads>().data().has_value(); };
    links.auth = []() -> ServiceAuth & { return registry().get<ServiceAuth>(); };
    links.terminals = [] { return registeredOrNone<ServiceTerminals>(); };
    links.navigator = []() -> Navigator & { return registry().get<Navigator>(); };
    // Only an alert that is up can be put away: no navigator is made for it.
    links.closeAlerts = [](const QString &tag) {
        if (Navigator *navigator = madeOrNone<Navigator>())
            navigator->closeAlerts(tag);
    };
    links.reportError = &reportToMadeReporter;
    return links;
}

SettingSource registeredSettings()
{
    // The configuration is looked up at each call, so a client can be made before one is
    // registered; until then every key answers none.
    return [](const QString &key) -> std::optional<QString> {
        if (const Config *config = registeredOrNone<Config>())
            return config->setting(key);
        return std::nullopt;
    };
}

std::shared_ptr<AuthRestClient> authRestClient()
{
    // Takes no tokenClient(): the token itself is fetched through this client. The token client's
    // interceptor asks ServiceAuth, and ServiceAuth uses this one, so a token client here would
    // need a token in order to get one.
    return std::make_shared<AuthRestClient>(registeredSettings(), errorReporterLink());
}

std::shared_ptr<PayloadsRestClient> payloadsRestClient()
{
    return std::make_shared<PayloadsRestClient>(tokenClient(), registeredSettings());
}

RequestOutlets requestOutlets()
{
    RequestOutlets outlets;
    // Each outlet may answer none, so a request can also run in a set-up without screens,
    // navigator or reporter.
    outlets.screen.progress = [] { return registeredOrNone<ToolsProgressIndicator>(); };
    outlets.screen.flushbar = [] { return registeredOrNone<ToolsFlushbar>(); };
    outlets.navigator = [] { return registeredOrNone<Navigator>(); };
    // Has to stay a lookup at use. authLinks() calls this function while ServiceAuth is being
    // made, and AuthSession leads to that same ServiceAuth, so fetching it here would ask for the
    // service in the middle of its own making.
    outlets.session = [] { return registeredOrNone<AuthSession>(); };
    outlets.reporter = errorReporterLink();
    return outlets;
}

FailedRequestInterceptor::ReporterLink errorReporterLink()
{
    // Unlike reportToMadeReporter(), this may make a reporter that is registered but not used yet.
    return [] { return registeredOrNone<ErrorReporter>(); };
}

DiagnosticsLinks diagnosticsLinks()
{
    // Only what start-up made counts: asking must not make a switched-off one.
    return DiagnosticsLinks{
        .reportsOn = [] { return madeOrNone<ErrorReporter>() && madeOrNone<ErrorReporter>()->isEnabled(); },
        .logPushOn = [] { return madeOrNone<ServiceLogSender>() && madeOrNone<ServiceLogSender>()->isEnabled(); },
        .brokerLinkClear = [] { return madeOrNone<ServiceRabbit>() && madeOrNone<ServiceRabbit>()->linkInClear(); },
    };
}

std::function<void()> contextChangeAnnouncer()
{
    // The freshness service is optional here, the event bus is not: ServiceAppContext gets this
    // callback, and a set-up that changes the context needs a bus.
    return [] {
        // Before the screen rebuilds, so that it draws the context as current.
        if (ServiceLiveFreshness *freshness = registeredOrNone<ServiceLiveFreshness>())
            freshness->contextApplied();
        registry().get<ToolsEventBus>().post(EventAppContextChanged{});
    };
}

std::shared_ptr<ServiceLiveFreshness> liveFreshness()
{
    // Health and reporter are looked up at each change and may be absent; the change is still
    // announced then.
    ServiceLiveFreshness::Links links;
    links.health = [] { return registeredOrNone<ServiceConnectionHealth>(); };
    links.breadcrumb = [](const QString &message) {
        if (ErrorReporter *reporter = registeredOrNone<ErrorReporter>())
            reporter->addBreadcrumb(QStringLiteral("live"), message);
    };
    // In the connection below the service is both sender and context, and the lambda captures
    // nothing. The connection thus ends with the service and holds no share that would keep it
    // alive.
    auto freshness = std::make_shared<ServiceLiveFreshness>(std::move(links));
    // The screens hear of it as of a new context, through the bus.
    QObject::connect(freshness.get(), &ServiceLiveFreshness::staleChanged, freshness.get(),
                     [] {
                         if (ToolsEventBus *bus = registeredOrNone<ToolsEventBus>())
                             bus->post(EventLiveFreshnessChanged{});
                     });
    return freshness;
}

std::function<void(const std::exception_ptr &)> registeredReporter()
{
    // Adds the stack trace, which reportToMadeReporter() leaves out, and may make the reporter on
    // the first error. Without a registered reporter the error goes no further from here.
    return [](const std::exception_ptr &error) {
        if (registry().isRegistered<ErrorReporter>())
            registry().get<ErrorReporter>().captureException(error, errorStackTrace(error));
    };
}

std::shared_ptr<HttpClient> tokenClient(RefreshTokenInterceptor::Placement placement)
{
    RefreshTokenInterceptor::Links links;
    // Looked up by the interceptor and not here, so making a client does not make the token
    // service, whose own links lead back to REST clients.
    links.auth = [] { return registeredOrNone<ServiceAuth>(); };
    links.reporter = errorReporterLink();
    return RefreshTokenInterceptor::instanceClient(std::move(links), placement);
}

// Has to be awaited to its end before a service is asked for: the registrations after the co_await
// run only once the support library is set up. The lazy ones among them just store a factory, so
// their order is free, and a factory may name a service that is registered further down.
QCoro::Task<void> setupDI()
{
    // Made before the logger, which hands it every event from the first on.
    auto sender = std::make_shared<ServiceLogSender>(lokiSettings(), &currentLogLabels);
    // Registered as a finished instance, because the logger needs it at once. The registry and the
    // log output below share this one sender, so the init() the home screen triggers reaches the
    // sender that has been collecting events since the start.
    registry().registerSingleton<ServiceLogSender>(sender);
    LogOutputs outputs;
    outputs.push_back(std::make_shared<LogSenderOutput>(sender));
    // The errors of a start that never gets over are what safe mode shows.
    if (registry().isRegistered<StartGuard>())
        outputs.push_back(StartGuard::errorOutput(registry().getShared<StartGuard>()));
    // The outputs are moved away here, so any further one has to be added above. The start guard
    // is not registered by this function; it adds its output only if the caller registered it
    // beforehand.
    co_await setupSupportDI(std::move(outputs));
    auto &r = registry();
    // Branding: texts and design. The design service finds the build
    // configuration through BuildConfigSource, registered with its owner.
    r.registerLazySingleton<TranslatorService>([] { return std::make_shared<TranslatorService>(); });
    r.registerLazySingleton<Translate>([] { return std::make_shared<Translate>(); });
    // Runs at once although the services behind it are lazy, as the callbacks do their lookups
    // only when a text is asked for.
    setTextSources(textSources());
    r.registerLazySingleton<ServiceVorlekDesign>([] { return std::make_shared<ServiceVorlekDesign>(designLinks()); });
    // Gets the link and not the store itself, so it can be made before the store is registered.
    r.registerLazySingleton<ServiceVorlekDebug>([] { return std::make_shared<ServiceVorlekDebug>(storageLink()); });
    // Brand configuration and packaged assets; the design service subscribes
    // to new build configurations through setOnBuildConfigUpdate.
    r.registerLazySingleton<ServiceVorlekBuildConfig>([] {
        // The address and secret are read once, when the service is made, and a configuration has
        // to be registered by then.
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
    r.registerLazySingleton<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(dishImagesLinks()); });
    r.registerLazySingleton<ServiceAssets>([] {
        // Assets are found through the build configuration in force at each call, so a newly
        // loaded one counts without making this service again.
        return std::make_shared<ServiceAssets>([] { return registry().get<ServiceVorlekBuildConfig>().getBuildConfig(); }, registeredReporter());
    });
    // The two functions go in by position, current first and localization second. The source is
    // ready at once, yet the services behind it are made only when a function is called. This
    // breaks the circle in which the design service reads the build configuration and the
    // configuration service calls the design service on an update.
    r.registerSingleton<BuildConfigSource>(std::make_shared<BuildConfigSource>(BuildConfigSource{
        [] {
            auto &service = registry().get<ServiceVorlekBuildConfig>();
            // hasBuildConfig() has to be asked first; nullptr is how currentBuildConfig() and its
            // callers learn that nothing is loaded yet.
            return service.hasBuildConfig() ? &service.getBuildConfig() : nullptr;
        },
        [] { return registry().get<ServiceVorlekBaseUrl>().getLocalization(); }}));
    r.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(authLinks()); });
    // The request pipeline's 401 rule reaches the same instance through this.
    r.registerLazySingleton<AuthSession>([] { return registry().getShared<ServiceAuth>(); });
    r.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(registeredStorage()); });
    r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(contextChangeAnnouncer()); });
    r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(diagnosticsLinks()); });
    r.registerLazySingleton<ServiceLiveFreshness>([] { return liveFreshness(); });
    r.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    r.registerLazySingleton<ScreenHomeModel>([] { return std::make_shared<ScreenHomeModel>(homeLinks()); });
    r.registerLazySingleton<ServiceDialogs>([] { return std::make_shared<ServiceDialogs>(dialogsLinks()); });
    r.registerLazySingleton<SettingsPinGuard>([] { return std::make_shared<SettingsPinGuard>(); });
    r.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(registeredStorage()); });
    r.registerLazySingleton<ServiceTerminals>([] {
        // The REST client is fetched right here, so making the terminal service also makes that
        // client and needs a registered configuration.
        return std::make_shared<ServiceTerminals>(registry().getShared<TerminalsRestClient>(),
                                                  terminalsLinks([]() -> std::optional<ServiceTerminals::PluginConnection> {
                                                      // Read anew at each call, so a display that is
                                                      // paired again goes on with the new terminal and
                                                      // component name without a new service.
                                                      const auto &payload = registry().get<ServicePayloads>().data();
                                                      if (!payload)
                                                          return std::nullopt;
                                                      const Connection &c = payload->payload.connection;
                                                      return ServiceTerminals::PluginConnection{c.terminal_id, c.component_name};
                                                  }));
    });
    r.registerLazySingleton<ServiceRabbit>([] {
        // The terminal service starts this listener, and the listener calls the terminal service
        // back. Both sides look each other up inside lambdas, so neither has to exist while the
        // other is being made.
        auto rabbit = std::make_shared<ServiceRabbit>();
        ServiceRabbit::Links links;
        links.displayId = [] { return registry().get<ServiceTerminals>().terminalId(); };
        links.updateConfig = [](const Json &data) { registry().get<ServiceTerminals>().updateConfig(data); };
        // The link returns nothing, so the task is detached and the listener does not wait for the
        // resync to finish.
        links.resync = [] { detach(registry().get<ServiceTerminals>().resyncAfterOutage()); };
        links.pairedTerminalId = []() -> std::optional<QString> {
            const auto &payload = registry().get<ServicePayloads>().data();
            // A pairing with an empty terminal id counts as no pairing, so the listener never gets
            // an empty id from this link.
            if (!payload || payload->payload.connection.terminal_id.isEmpty())
                return std::nullopt;
            return payload->payload.connection.terminal_id;
        };
        links.componentKey = [] { return configuredComponentKey(); };
        links.brokerTls = [] {
            const Config *config = registeredOrNone<Config>();
            // Three cases end in automatic: no configuration, no value (read as "auto") and a text
            // brokerTlsModeOf() does not know.
            const auto mode = config ? brokerTlsModeOf(config->setting(QStringLiteral("brokerTls")).value_or(QStringLiteral("auto"))) : std::nullopt;
            return mode.value_or(BrokerTlsMode::automatic);
        };
        links.trustedCaFile = [] {
            const Config *config = registeredOrNone<Config>();
            return config ? config->setting(QStringLiteral("trustedCaFile")).value_or(QString()) : QString();
        };
        // True marks the link as consuming, false as down; without a freshness service neither is
        // counted.
        links.liveLink = [](bool consuming) {
            if (ServiceLiveFreshness *freshness = registeredOrNone<ServiceLiveFreshness>())
                consuming ? freshness->linkConsuming() : freshness->linkDown();
        };
        // The links are set after the service is constructed and before it is handed out, so no
        // caller meets it without them. They are moved here, so further links have to be added
        // above.
        rabbit->setLinks(withRegistryOutlets(std::move(links)));
        return rabbit;
    });
    r.registerLazySingleton<TerminalsRestClient>([] {
        // Token handling: bearer rule, one refresh for requests refused at once.
        return std::make_shared<TerminalsRestClient>(QUrl(registry().get<Config>().setting(QStringLiteral("terminalsServiceUrl")).value_or(QString())),
                                                     tokenClient(RefreshTokenInterceptor::Placement::AfterLog));
    });
    // Registered after the services that use them, which is fine because those reach both clients
    // through links that look them up at use.
    r.registerLazySingleton<AuthRestClient>([] { return authRestClient(); });
    r.registerLazySingleton<PayloadsRestClient>([] { return payloadsRestClient(); });
}

} // namespace gs
