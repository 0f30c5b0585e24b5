/*
 * Holds the current payload in memory and mirrors it to storage; clearing goes through setData
 * with no payload, so both routes log and save alike.
 */
#include "service_payloads.h"

#include "logger/logger.h"
#include "services/stored_json.h"

namespace gs {

void ServicePayloads::init()
{
    StoredJson(m_storage).load(QString::fromLatin1(keyPayload), [this](const Json &json) { m_data = RootPayload::fromJson(json); });
}

void ServicePayloads::setData(std::optional<RootPayload> payload)
{
    // Serialised before the payload is moved into m_data.
    const Json json = payload ? payload->toJson() : Json();
    logI(QStringLiteral("Вызван ") + (payload ? QString::fromStdString(json.dump()) : QStringLiteral("null")));
    m_data = std::move(payload);
    StoredJson(m_storage).save(QString::fromLatin1(keyPayload), m_data ? &json : nullptr);
}

void ServicePayloads::clear()
{
    setData(std::nullopt);
}

} // namespace gs
