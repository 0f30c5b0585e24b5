/*
 * Keeps one token record in memory and mirrors it to storage, so that a restart picks up the last
 * one. init() restores it, getNewToken() fetches a replacement and hands it to setAuthData(),
 * which changes memory and store together, and configureRequest() puts the current access token on
 * a request. init() has to run before ensureToken(), or a stored token goes unseen and a new one
 * is fetched.
 */
#include "service_auth.h"

#include "api/auth_rest_client.h"
#include "api/request_result.h"
#include "config/deployment_settings.h"
#include "logger/logger.h"
#include "services/stored_json.h"

namespace gs {

void ServiceAuth::init()
{
    const QString key = QString::fromLatin1(keyStorageAuthData);
    StoredJson(m_links.storage).load(key, [this](const Json &json) { m_authData = AuthData::fromJson(json); });
}

void ServiceAuth::setAuthData(std::optional<AuthData> data)
{
    // The log gets the masked form, while the store below gets the full record.
    logI(QStringLiteral("Вызван ") + (data ? QString::fromStdString(data->toMaskedJson().dump()) : QStringLiteral("null")));
    m_authData = std::move(data);
    const Json json = m_authData ? m_authData->toJson() : Json();
    // The pointer refers to the local `json`, which lives until save() returns; null stands for no
    // record.
    StoredJson(m_links.storage).save(QString::fromLatin1(keyStorageAuthData), m_authData ? &json : nullptr);
}

void ServiceAuth::clear()
{
    setAuthData(std::nullopt);
}

void ServiceAuth::clearApp()
{
    clear();
    if (m_links.clearPairing)
        m_links.clearPairing();
}

bool ServiceAuth::isContainsToken() const
{
    // Either token counts here, whereas bearerHeader() needs the access token.
    return m_authData && (!m_authData->access_token.isEmpty() || !m_authData->refresh_token.isEmpty());
}

std::optional<QByteArray> ServiceAuth::bearerHeader() const
{
    if (!m_authData || m_authData->access_token.isEmpty())
        return std::nullopt;
    return QByteArrayLiteral("Bearer ") + m_authData->access_token.toUtf8();
}

QCoro::Task<AuthData> ServiceAuth::getNewToken(bool withProgress, bool isShowDefaultErrors)
{
    // Account and client are asked for on each call, so changed settings apply from the next token
    // on.
    const Account account = m_links.account ? m_links.account() : Account{};
    const QString password = account.password;
    const QString realm = account.realm;
    const QString username = account.userName;
    auto client = m_links.client ? m_links.client() : nullptr;
    if (!client)
        throw AppError(QStringLiteral("no token service client"));
    auto request = Request<AuthData>::create(
        [client, password, realm, username]() {
            // An empty password would only earn a 401 that hides the cause.
            if (password.isEmpty())
                throw SettingsError(QStringLiteral("authPassword is not configured"));
            return client->getToken(password, realm, username);
        },
        m_links.requests, RequestOptions{.isAutoCatchTokenError = false, .isShowDefaultErrors = isShowDefaultErrors});
    if (withProgress)
        request->withProgressDialog();
    // A failed request leaves by exception at this point, so the previous record stays current and
    // stored.
    const AuthData data = co_await sendForResult(request, QStringLiteral("Failed auth.getToken"));
    setAuthData(data);
    co_return data;
}

QCoro::Task<void> ServiceAuth::ensureToken(bool withProgress)
{
    // Expiry plays no part: holding a token is enough to skip the fetch.
    if (!isContainsToken())
        co_await getNewToken(withProgress);
}

void ServiceAuth::configureRequest(HttpRequest &request) const
{
    // The presence of the key decides, whatever its value.
    if (request.extra.contains(QStringLiteral("not_auth")))
        return;
    if (const auto header = bearerHeader())
        request.setHeader("Authorization", *header);
}

} // namespace gs
