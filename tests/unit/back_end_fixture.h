#pragma once

// The back-end services of the display, wired as setupDI wires them, over
// the test fixture's registry and pointed at a running pos-sim.

#include "composition.h"
#include "pos_sim_process.h"
#include "test_support.h"

#include "api/auth_rest_client.h"
#include "api/payloads_rest_client.h"
#include "api/refresh_token_interceptor.h"
#include "api/terminals_rest_client.h"
#include "config/config.h"
#include "services/service_app_context.h"
#include "services/service_auth.h"
#include "services/service_connection_health.h"
#include "services/service_device.h"
#include "services/service_payloads.h"
#include "services/service_terminals.h"

#include <QTcpServer>

namespace gs::test {

// The deployment settings of a display that talks to `simUrl`; the token
// service may live elsewhere (`tokenUrl`).
inline std::shared_ptr<Config> backEndConfig(const QString &simUrl, const QString &password, const QString &tokenUrl = {})
{
    DeploymentSettings settings;
    // An empty tokenUrl means one simulator serves all three roles; passing another address, such
    // as closedPortUrl(), makes only the token service unreachable while the other two still
    // answer.
    settings.set(QStringLiteral("tokenServiceUrl"), tokenUrl.isEmpty() ? simUrl : tokenUrl);
    settings.set(QStringLiteral("payloadServiceUrl"), simUrl);
    settings.set(QStringLiteral("terminalsServiceUrl"), simUrl);
    settings.set(QStringLiteral("authPassword"), password);
    return std::make_shared<ConfigProduct>(settings);
}

inline void registerBackEnd(std::shared_ptr<Config> config)
{
    auto &r = registry();
    r.registerSingleton<Config>(std::move(config));
    r.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(authLinks()); });
    // Resolves to the registered ServiceAuth itself, so code that asks for either type shares one
    // object instead of two separate sessions.
    r.registerLazySingleton<AuthSession>([] { return registry().getShared<ServiceAuth>(); });
    r.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(registeredStorage()); });
    r.registerLazySingleton<AuthRestClient>([] { return authRestClient(); });
    r.registerLazySingleton<PayloadsRestClient>([] { return payloadsRestClient(); });
}

// The terminals service and what it needs, paired through ServicePayloads
// as start-up pairs it.
inline void registerTerminals()
{
    auto &r = registry();
    r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(contextChangeAnnouncer()); });
    r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(diagnosticsLinks()); });
    r.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(registeredStorage()); });
    r.registerLazySingleton<TerminalsRestClient>([] {
        // The address is read when the factory runs; a config without this setting yields an empty
        // QUrl instead of an error here.
        return std::make_shared<TerminalsRestClient>(QUrl(registry().get<Config>().setting(QStringLiteral("terminalsServiceUrl")).value_or(QString())),
                                                     tokenClient(RefreshTokenInterceptor::Placement::AfterLog));
    });
    r.registerLazySingleton<ServiceTerminals>([] {
        return std::make_shared<ServiceTerminals>(registry().getShared<TerminalsRestClient>(),
                                                  terminalsLinks([]() -> std::optional<ServiceTerminals::PluginConnection> {
                                                      // Looked up on each call and not captured once, so a
                                                      // pairing made or changed after the service was
                                                      // built is still seen. Before pairing there is no
                                                      // payload and the answer is nullopt.
                                                      const auto &payload = registry().get<ServicePayloads>().data();
                                                      if (!payload)
                                                          return std::nullopt;
                                                      return ServiceTerminals::PluginConnection{payload->payload.connection.terminal_id,
                                                                                                payload->payload.connection.component_name};
                                                  }));
    });
}

// A loopback address where nothing listens: connections are refused.
inline QString closedPortUrl()
{
    return QStringLiteral("http://127.0.0.1:") + closedPort();
}

inline Json samplePayloadJson(const QString &terminalId = QStringLiteral("T-1"))
{
    // The same id goes into the connection and into the terminal description, so one argument
    // keeps the two in step.
    return Json{
        {"connection", {{"terminal_id", terminalId.toStdString()}, {"component_name", "pos-plugin"}}},
        {"terminal_info",
         {{"terminal", {{"id", terminalId.toStdString()}, {"name", "Касса 1"}}},
          {"terminal_group", {{"id", "G-1"}, {"name", "Зал"}}},
          {"restaurant", {{"name", "Ресторан"}, {"company_name", "ООО Ресторан"}, {"address", "ул. Тестовая, 1"}}}}},
    };
}

// Pairing codes and the payloads pos-sim answers them with.
inline Json rootPayloadJson(const QString &terminalId, int secondsLeft = 300)
{
    // The payload is nested beside its remaining lifetime, so a test can pass a small secondsLeft
    // to get a code close to expiry.
    return Json{{"seconds_left", secondsLeft}, {"payload", samplePayloadJson(terminalId)}};
}

// `json` with the member at the JSON pointer `pointer` set to the JSON text
// `value`, or removed when there is none (no pointer: `json` as it is).
inline Json changedMember(Json json, const QByteArray &pointer, const QByteArray &value)
{
    if (pointer.isEmpty())
        return json;
    const Json::json_pointer at(pointer.toStdString());
    if (value.isEmpty())
        json[at.parent_pointer()].erase(at.back());
    else
        json[at] = Json::parse(value.toStdString());
    return json;
}

} // namespace gs::test
