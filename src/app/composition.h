#pragma once

// How the display's services reach each other: wired here, in the
// composition root, from the registry; tests that build part of the display
// wire theirs the same way.

#include "api/auth_rest_client.h"
#include "api/payloads_rest_client.h"
#include "api/refresh_token_interceptor.h"
#include "api/request.h"
#include "debug/screen_debug_model.h"
#include "figma/figma_overlay_model.h"
#include "logger/screen_logs_model.h"
#include "home/screen_home_model.h"
#include "service/service_dialogs.h"
#include "services/diagnostics_state.h"
#include "services/service_auth.h"
#include "services/service_dish_images.h"
#include "services/service_live_freshness.h"
#include "services/service_rabbit.h"
#include "services/service_terminals.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/translate/app_translates.h"

namespace gs {

// The terminal service's links to storage, health, the deployment's settings,
// the device, the broker listener, the shown context and the navigator.
ServiceTerminals::Links terminalsLinks(ServiceTerminals::ConnectionLink connection);
// `links` with the broker listener's outlets added: the shown context, the
// health counters and the error reporter, each where one is registered.
ServiceRabbit::Links withRegistryOutlets(ServiceRabbit::Links links);
// The token service's client, the service account from the deployment's
// settings, and the pairing to forget with the token.
ServiceAuth::Links authLinks();
// The preferences store where one is registered; none keeps nothing.
std::shared_ptr<ToolsStorage> registeredStorage();
// The same, asked each time it is used.
std::function<ToolsStorage *()> storageLink();
// The dish pictures' store, image cache, design mode and announcement of a
// corner colour, from the registry.
ServiceDishImages::Links dishImagesLinks();
// The registered configuration's settings, read at each call.
SettingSource registeredSettings();
// The token service's and the pairing-payload service's clients, at the
// addresses the deployment's settings give.
std::shared_ptr<AuthRestClient> authRestClient();
std::shared_ptr<PayloadsRestClient> payloadsRestClient();
// What a back-end request reaches, from the registry: progress overlay, error
// bar, navigator, the session a refused token ends, the error reporter.
RequestOutlets requestOutlets();
// The registered error reporter, asked when a refused call is reported.
FailedRequestInterceptor::ReporterLink errorReporterLink();
// Whether the error reporter and the log pushes that start-up made are on.
DiagnosticsLinks diagnosticsLinks();
// Tells the screens, through the registered event bus, that the shown
// context was replaced.
std::function<void()> contextChangeAnnouncer();
// Whether the guest's screen may be out of date, counted in the registered
// health summary, kept in the error reports' trail and announced on the
// registered event bus whenever it changes.
std::shared_ptr<ServiceLiveFreshness> liveFreshness();
// Hands an error with its trace to the registered error reporter, if any.
std::function<void(const std::exception_ptr &)> registeredReporter();
// A client for services that need the token, holding the registered token
// service and reporting to the registered error reporter.
std::shared_ptr<HttpClient> tokenClient(RefreshTokenInterceptor::Placement placement = RefreshTokenInterceptor::Placement::Head);
// The service path's links: the navigator, the pairing, the settings PIN, the
// home screen, and what the models of the connect and PIN dialogs are handed.
ServiceDialogs::Links dialogsLinks();
// The design service's build configuration and localization from the
// registered source, the stored switch to the built-in design, and the event
// bus that hears of a changed design; each looked up when used.
ServiceVorlekDesign::Links designLinks();

// The display's texts: the brand's overrides from the registered build
// configuration, the registered translation table, the registered design's
// caps switch; each looked up when a text is asked for.
TextSources textSources();
// The debug settings screen's links: the developer switches, the design and
// its build configuration, the stored back end, the overlays, the pairing to
// forget and the packaged files.
ScreenDebugModel::Links debugModelLinks();
// The log viewer's session history, log file and message bar.
ScreenLogsModel::Links screenLogsLinks();
// The mock-up overlay's tool (once the preferences are loaded) and the event
// bus that tells of its changes.
FigmaOverlayModel::Links figmaOverlayLinks();
// The message bar, where one is registered.
std::function<ToolsFlushbar *()> messageBarLink();
// The home screen's design, display measure, shown context and pictures, the
// event bus, the start-up steps' services, the navigator and the error
// reporter, each looked up when the screen uses it.
ScreenHomeModel::Links homeLinks();

} // namespace gs
