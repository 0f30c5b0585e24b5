#pragma once

// How the display's services reach each other: wired here, in the
// composition root, from the registry; tests that build part of the display
// wire theirs the same way.

#include "home/screen_home_model.h"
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
// The home screen's design, display measure, shown context and pictures, the
// event bus, the start-up steps' services, the navigator and the error
// reporter, each looked up when the screen uses it.
ScreenHomeModel::Links homeLinks();

} // namespace gs
