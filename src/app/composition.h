#pragma once

// How the display's services reach each other: wired here, in the
// composition root, from the registry; tests that build part of the display
// wire theirs the same way.

#include "debug/screen_debug_model.h"
#include "service/service_dialogs.h"
#include "services/service_auth.h"
#include "services/service_rabbit.h"
#include "services/service_terminals.h"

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
// The service path's links: the navigator, the pairing, the settings PIN, the
// home screen, and what the models of the connect and PIN dialogs are handed.
ServiceDialogs::Links dialogsLinks();
// The debug settings screen's links: the developer switches, the design and
// its build configuration, the stored back end, the overlays, the pairing to
// forget and the packaged files.
ScreenDebugModel::Links debugModelLinks();

} // namespace gs
