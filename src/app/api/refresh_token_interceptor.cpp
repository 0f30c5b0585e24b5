/*
 * Turns a refused token into a second attempt. Failures enter one at a time through the queue, and
 * handle then decides: pass the failure on, repeat with a token that changed meanwhile, or ask the
 * holder for a new one and repeat with that. Repeats go through a separate client that has no
 * refresh step, so a second 401 ends there. When the refresh fails and the token is unchanged, the
 * cause is reported and the original failure goes back.
 */
#include "refresh_token_interceptor.h"

#include "error_reporting/error_reporter.h"
#include "error_reporting/http_breadcrumb_interceptor.h"
#include "logger/logger.h"
#include "rest/http_client_builder.h"
#include "services/service_auth.h"

namespace gs {

namespace {

void logRefreshDebug(const QString &message, const std::optional<QString> &error = {})
{
    logger().log(LogLevel::Debug, message, error);
}

bool isHttpFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

// m_reporter reads m_links.reporter because links is already moved from; this needs m_links
// declared before m_reporter in the class.
RefreshTokenInterceptor::RefreshTokenInterceptor(std::shared_ptr<HttpClient> repeatClient, Links links)
    : m_repeatClient(std::move(repeatClient)), m_links(std::move(links)), m_reporter(m_links.reporter, MaxBodySize::Never, MaxBodySize::Always)
{
}

std::shared_ptr<HttpClient> RefreshTokenInterceptor::instanceClient(Links links, Placement placement)
{
    // Asked at each request: the holder's current record goes out.
    auto bearer = [auth = links.auth](HttpRequest &request) {
        if (ServiceAuth *holder = auth ? auth() : nullptr)
            holder->configureRequest(request);
    };
    return HttpClientBuilder::instanceClient(
        [placement, bearer, links](HttpClient &client) {
            // Gets no RefreshTokenInterceptor: a repeat that is refused with 401 again comes back
            // as a failure instead of starting another refresh.
            auto repeatClient = HttpClientBuilder::instanceClient(
                [breadcrumbs = links.reporter](HttpClient &c) {
                    c.interceptors().push_back(std::make_shared<CompactLogInterceptor>());
                    c.interceptors().push_back(std::make_shared<HttpBreadcrumbInterceptor>(breadcrumbs));
                },
                bearer, 1);
            auto refresh = std::make_shared<RefreshTokenInterceptor>(repeatClient, links);
            if (placement == Placement::Head)
                client.interceptors().insert(client.interceptors().begin(), refresh);
            else
                client.interceptors().push_back(refresh);
            client.interceptors().push_back(std::make_shared<HttpBreadcrumbInterceptor>(links.reporter));
        },
        bearer);
}

QCoro::Task<HttpOutcome> RefreshTokenInterceptor::onError(HttpFailure failure)
{
    // Held until this failure is dealt with; the next one waits for it.
    auto turn = co_await m_queue.take();
    // Awaited here rather than returned as a task, so turn stays held through the refresh and the
    // repeat.
    co_return co_await handle(std::move(failure));
}

QCoro::Task<HttpOutcome> RefreshTokenInterceptor::handle(HttpFailure failure)
{
    // Refers into failure, so it must not be read once failure is moved; whatever is sent again is
    // a copy.
    const HttpRequest &request = failure.request();
    if (request.extra.value(QStringLiteral("public")).toBool() || request.extra.value(QStringLiteral("ignoreTokenError")).toBool())
        co_return HttpOutcome(std::move(failure));
    if (!failure.response() || failure.response()->statusCode != 401)
        co_return HttpOutcome(std::move(failure));

    const QString uri = request.url.toString(QUrl::FullyEncoded);
    ServiceAuth *holder = m_links.auth ? m_links.auth() : nullptr;
    if (!holder)
        co_return HttpOutcome(std::move(failure));
    logRefreshDebug(QStringLiteral("[RefreshTokenInterceptor] on error ") + uri);
    ServiceAuth &auth = *holder;
    const QByteArray sent = request.header("Authorization");

    // Example: A and B both went out with token t1 and got 401. A fetches t2; when B's turn comes,
    // t2 differs from the t1 it sent, so B is repeated without a second refresh.
    if (const auto current = auth.bearerHeader(); current && sent != *current) {
        logRefreshDebug(QStringLiteral("[RefreshTokenInterceptor] Repeat request on error, because token changed ") + uri);
        HttpRequest again = request;
        again.setHeader("Authorization", *current);
        co_return co_await repeat(std::move(again));
    }
    if (!auth.authData())
        co_return HttpOutcome(std::move(failure));

    logRefreshDebug(QStringLiteral("[RefreshTokenInterceptor] Try refresh token on error ") + uri);
    std::optional<AuthData> fresh;
    std::exception_ptr refreshError;
    // The handler only stores the exception: co_await is not allowed inside a catch block, and the
    // steps below may await a repeat.
    try {
        fresh = co_await auth.getNewToken(false);
    } catch (...) {
        refreshError = std::current_exception();
    }
    if (fresh) {
        HttpRequest again = request;
        again.setHeader("Authorization", QByteArrayLiteral("Bearer ") + fresh->access_token.toUtf8());
        logRefreshDebug(QStringLiteral("[RefreshTokenInterceptor] Repeat request after refresh token ") + uri);
        co_return co_await repeat(std::move(again));
    }

    logRefreshDebug(QStringLiteral("[RefreshTokenInterceptor] Failed refresh token"), failure.toString());
    // Someone else may have replaced (or dropped) the token meanwhile.
    const auto current = auth.bearerHeader();
    // A missing token counts as an empty header: if the record was dropped after "Bearer t1" was
    // sent, the two differ, and the old header is removed before the repeat.
    if (current.value_or(QByteArray()) != sent) {
        logRefreshDebug(QStringLiteral("[RefreshTokenInterceptor] Repeat request on error after failed refresh, because token changed ") + uri);
        HttpRequest again = request;
        if (current)
            again.setHeader("Authorization", *current);
        else
            again.removeHeader("Authorization");
        co_return co_await repeat(std::move(again));
    }
    logRefreshDebug(QStringLiteral("[RefreshTokenInterceptor] Failed refresh token ") + uri);
    // A refresh refused over HTTP is reported as the original 401; another kind of exception is
    // reported itself.
    if (isHttpFailure(refreshError)) {
        m_reporter.report(failure);
    } else {
        // Errors while reporting are swallowed so that the caller still receives the original
        // failure.
        try {
            if (ErrorReporter *reporter = m_links.reporter ? m_links.reporter() : nullptr)
                reporter->captureException(refreshError, errorStackTrace(refreshError));
        } catch (...) {
        }
    }
    co_return HttpOutcome(std::move(failure));
}

QCoro::Task<HttpOutcome> RefreshTokenInterceptor::repeat(HttpRequest request)
{
    // The repeat client sets the header again from the current record.
    auto client = m_repeatClient;
    std::optional<HttpOutcome> outcome;
    // An HttpFailure becomes an ordinary outcome that onError can return; other exceptions leave
    // through the coroutine.
    try {
        outcome.emplace(co_await client->fetch(std::move(request)));
    } catch (const HttpFailure &repeated) {
        outcome.emplace(repeated);
    }
    co_return std::move(*outcome);
}

} // namespace gs
