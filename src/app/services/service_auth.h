#pragma once

#include "api/auth_session.h"
#include "api/request.h"
#include "models/auth_data.h"
#include "rest/http_types.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace gs {

class AuthRestClient;
class ToolsStorage;

// Holds the current token record of the product's service account, keeps
// it in the protected store, and fetches a new one with the password grant.
class ServiceAuth : public AuthSession {
public:
    static constexpr auto keyStorageAuthData = "ServiceAuth.keyStorageAuthData";

    // The product's service account as the deployment sets it.
    struct Account {
        QString password;
        QString realm;
        QString userName;
    };
    // What the service needs from the rest of the display, asked when used.
    struct Links {
        std::function<std::shared_ptr<AuthRestClient>()> client{};
        std::function<Account()> account{};
        // Forgets the pairing along with the token.
        std::function<void()> clearPairing{};
        // Where the token record is kept across starts.
        std::shared_ptr<ToolsStorage> storage{};
        RequestOutlets requests{};
    };

    explicit ServiceAuth(Links links) : m_links(std::move(links)) {}

    // Loads the stored record (once, at start-up).
    void init();
    // Makes `data` current and stores it; nothing removes it.
    void setAuthData(std::optional<AuthData> data);
    void clear();
    // Forgets the token and the pairing.
    void clearApp() override;
    bool isContainsToken() const override;
    // Asks the token service for a new record and makes it current. Fails
    // with the request's error; shows no alert unless `isShowDefaultErrors`
    // (then the pipeline's alert for that failure, as any request shows it).
    QCoro::Task<AuthData> getNewToken(bool withProgress, bool isShowDefaultErrors = false);
    // What the screens do before their first back-end call: a new token only
    // when none is held.
    QCoro::Task<void> ensureToken(bool withProgress);

    const std::optional<AuthData> &authData() const { return m_authData; }
    // "Bearer " + the access token, when the current record has one.
    std::optional<QByteArray> bearerHeader() const;

    // The bearer rule, the request-configuring function of the clients whose
    // services need a token: a request marked "not_auth" stays as it is.
    void configureRequest(HttpRequest &request) const;

private:
    Links m_links;
    std::optional<AuthData> m_authData;
};

} // namespace gs
