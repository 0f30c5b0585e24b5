/*
 * Runs a request through the interceptors, sends it with Qt and turns the result into a response
 * or a thrown HttpFailure. Data flows from fetch(), which runs the request handlers, through
 * fetchFrom() to transfer(), which does the network work and reports HTTP failures as values.
 * fetchFrom() then walks either the response or the error handlers, so a failure becomes an
 * exception only after the chain has had its chance to resolve it. The body cap is enforced during
 * the download and again on the body read.
 */
#include "http_client.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace gs {

static HttpOutcome bodyTooLarge(const HttpRequest &request, qint64 maxBody)
{
    return HttpOutcome(HttpFailure(HttpFailure::Kind::Transport, request, QStringLiteral("the response body exceeds %1 bytes").arg(maxBody)));
}

// With automatic deletion off, transfer() owns each reply and has to release it itself.
HttpClient::HttpClient() : m_manager(std::make_unique<QNetworkAccessManager>())
{
    // Certificate checks stay on: no ignoreSslErrors anywhere.
    m_manager->setAutoDeleteReplies(false);
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request)
{
    // Resolved before the chain starts, so request interceptors already see the absolute address.
    if (m_baseUrl.isValid() && request.url.isRelative())
        request.url = m_baseUrl.resolved(request.url);
    // An index stays usable if the list grows while a handler is suspended, where an iterator
    // could dangle. An exception from a request handler goes straight to the caller without
    // passing the error chain.
    for (std::size_t i = 0; i < m_interceptors.size(); ++i)
        request = co_await m_interceptors[i]->onRequest(std::move(request));
    co_return co_await fetchFrom(std::move(request), 0);
}

// With three interceptors and fromIndex 1, only the second and third see the result. An
// interceptor that repeats a request can pass its own index plus one to stay out of the repeat.
QCoro::Task<HttpResponse> HttpClient::fetchFrom(HttpRequest request, std::size_t fromIndex)
{
    auto transferring = transfer(std::move(request));
    HttpOutcome outcome = co_await std::move(transferring);
    if (auto *response = std::get_if<HttpResponse>(&outcome)) {
        HttpResponse r = std::move(*response);
        for (std::size_t i = fromIndex; i < m_interceptors.size(); ++i)
            r = co_await m_interceptors[i]->onResponse(std::move(r));
        co_return r;
    }
    // At the top of each round the outcome holds a failure, because a response returns at once.
    // That response skips the remaining handlers of both chains.
    for (std::size_t i = fromIndex; i < m_interceptors.size(); ++i) {
        outcome = co_await m_interceptors[i]->onError(std::get<HttpFailure>(std::move(outcome)));
        if (auto *resolved = std::get_if<HttpResponse>(&outcome))
            co_return std::move(*resolved);
    }
    throw std::get<HttpFailure>(std::move(outcome));
}

QCoro::Task<HttpOutcome> HttpClient::transfer(HttpRequest request)
{
    QNetworkRequest nr(request.url);
    nr.setTransferTimeout(int(m_timeout.count()));
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto &h : request.headers)
        nr.setRawHeader(h.first, h.second);
    const QByteArray contentType = request.contentType();
    // An explicit content type was already copied with the raw headers, so only a type derived
    // from the body kind is added here.
    if (!contentType.isEmpty() && nr.rawHeader("content-type").isEmpty())
        nr.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const QByteArray body = request.encodedBody();

    // The reply can be destroyed while this coroutine is suspended, for instance together with its
    // manager; the QPointer then reads null instead of dangling.
    QPointer<QNetworkReply> reply = request.hasBody()
        ? m_manager->sendCustomRequest(nr, request.method.toLatin1(), body)
        : m_manager->sendCustomRequest(nr, request.method.toLatin1());
    bool tooLarge = false;
    // Copied so that a later setMaxBodySize() does not alter the limit of a running transfer.
    const qint64 maxBody = m_maxBodySize;
    if (maxBody > 0) {
        QNetworkReply *watched = reply.data();
        // Aborted from the event loop, not from inside the progress signal.
        QObject::connect(watched, &QNetworkReply::downloadProgress, watched, [&tooLarge, watched, maxBody](qint64 received, qint64 total) {
            // An unknown total is reported as -1 and passes. With a cap of 1000, an announced
            // total of 5000 aborts at the first signal, even if only 10 bytes have arrived. The
            // flag keeps a second abort from being queued.
            if (tooLarge || (received <= maxBody && total <= maxBody))
                return;
            tooLarge = true;
            QMetaObject::invokeMethod(watched, &QNetworkReply::abort, Qt::QueuedConnection);
        });
    }
    // -1 sets no limit on the wait itself; the transfer timeout set above ends a stalled reply.
    co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(-1));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) {
        if (r)
            r->deleteLater();
    });
    if (!reply)
        co_return HttpOutcome(HttpFailure(HttpFailure::Kind::Transport, request, QStringLiteral("request was dropped")));
    // Must come before the status check: an aborted reply may already carry status 200, and its
    // partial body would pass as a success.
    if (tooLarge)
        co_return bodyTooLarge(request, maxBody);

    // The status decides, not reply->error(): Qt reports an error for a 404 too, but that answer
    // has to become a BadResponse carrying its headers and body.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        HttpResponse response;
        response.request = request;
        response.statusCode = status.toInt();
        response.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.append(pair);
        response.body = reply->readAll();
        if (maxBody > 0 && response.body.size() > maxBody)
            co_return bodyTooLarge(request, maxBody);
        if (response.isSuccess())
            co_return HttpOutcome(std::move(response));
        const QString message = QStringLiteral("The request returned an invalid status code of %1.").arg(response.statusCode);
        co_return HttpOutcome(HttpFailure(HttpFailure::Kind::BadResponse, request, message, std::move(response)));
    }

    HttpFailure::Kind kind = HttpFailure::Kind::Transport;
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
    // Qt ends a reply that exceeds its transfer timeout with OperationCanceledError. Aborts for
    // size have already returned above.
    case QNetworkReply::TimeoutError:
        kind = HttpFailure::Kind::ConnectionTimeout;
        break;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        kind = HttpFailure::Kind::ConnectionError;
        break;
    default:
        break;
    }
    co_return HttpOutcome(HttpFailure(kind, request, reply->errorString()));
}

} // namespace gs
