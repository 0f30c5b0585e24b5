/*
 * Loads the picture of a Figma frame in two requests, first asking the images API for the
 * picture's address and then downloading it, and keeps the result with its loading and error state
 * for the views. `setFigmaUrl` drives this: it stores the link, resets the state, awaits
 * `loadFromUrl` and announces before and after. Loads may overlap, so a generation number decides
 * whose result counts, and a life token covers the object being destroyed during a load. `init`
 * has to supply the token before a link can load.
 */
#include "tools_figma.h"

#include "input_limits.h"

#include "logger/logger.h"
#include "rest/http_client_builder.h"
#include "tools/tools_event_bus.h"
#include "tools/tools_storage.h"
#include "figma_events.h"

#include <QPointer>
#include <QUrlQuery>

namespace gs {

namespace {

// A frame rendered by Figma is a few megabytes at most; anything far larger
// is not a picture worth holding in memory.
constexpr qint64 kMaxFrameBytes = 64 * 1024 * 1024;

} // namespace

ToolsFigma::ToolsFigma(std::shared_ptr<ToolsStorage> storage, std::shared_ptr<ToolsEventBus> bus)
    : m_storage(std::move(storage)), m_bus(std::move(bus))
{
    // API calls are logged (the token header masked); picture downloads are
    // not, their bodies being binary.
    m_api = HttpClientBuilder::instanceClient(nullptr, nullptr, 2);
    m_images = HttpClientBuilder::instanceClient([](HttpClient &client) { client.setMaxBodySize(kMaxFrameBytes); }, nullptr, 1);
}

// Ends the life token, so a `setFigmaUrl` still waiting for the network sees on resuming that the
// object is gone and leaves its members alone.
ToolsFigma::~ToolsFigma()
{
    m_life.end();
}

// An empty token is accepted here and refused only when a link is loaded. A base URL without a
// scheme, such as "api/v1", is relative and falls back to the default.
void ToolsFigma::init(const QString &accessToken, const QString &apiUrl)
{
    m_accessToken = accessToken;
    const QUrl url(apiUrl, QUrl::StrictMode);
    m_apiUrl = url.isValid() && !url.isRelative() ? url : QUrl(QString::fromLatin1(kDefaultApiUrl));
}

QString ToolsFigma::getFigmaUrl() const
{
    return m_storage->getString(QString::fromLatin1(kFigmaUrlKey));
}

bool ToolsFigma::isFigmaEnabled() const
{
    return m_storage->getBool(QString::fromLatin1(kFigmaEnabledKey));
}

void ToolsFigma::setFigmaEnabled(bool value)
{
    m_storage->putBool(QString::fromLatin1(kFigmaEnabledKey), value);
    announce();
}

// Called after the state has been updated, since listeners may read it back at once. The bus is
// optional; the signal is emitted either way.
void ToolsFigma::announce()
{
    if (m_bus)
        m_bus->post(EventFigmaUpdate{});
    Q_EMIT changed();
}

// `url` is taken by value because the coroutine uses it across suspension points, when a caller's
// reference could be dangling. Errors from the load are not passed on: they end up in `m_error`,
// and the result is empty.
QCoro::Task<std::optional<QByteArray>> ToolsFigma::setFigmaUrl(QString url)
{
    m_storage->putString(QString::fromLatin1(kFigmaUrlKey), url);
    m_url = url;
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_image.reset();
    m_error.reset();
    announce();

    // Taken before the first suspension, because `this` may no longer exist when the coroutine
    // resumes.
    auto alive = m_life.token();
    std::optional<QByteArray> bytes;
    std::exception_ptr failure;
    try {
        auto loading = loadFromUrl(url);
        bytes = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The order matters: `m_generation` may be read only once `alive` has shown that the object
    // still exists. If link A starts as generation 1 and link B as 2, A's late result finds 1 != 2
    // and returns without clearing `m_loading`, which now belongs to B.
    if (!alive || generation != m_generation)
        co_return std::nullopt;
    m_loading = false;
    if (failure) {
        const QString text = errorText(failure);
        logE(QStringLiteral("Error"), text);
        m_error = text;
        m_image.reset();
    } else {
        m_image = bytes;
    }
    announce();
    co_return bytes;
}

void ToolsFigma::showFrame(const QByteArray &png)
{
    // Makes a load still under way outdated, so its result cannot replace this frame later.
    ++m_generation;
    m_loading = false;
    m_error.reset();
    m_image = png;
    announce();
}

// Takes the second path segment as the file key and the "node-id" query item as the node:
// "/design/AbC/Title?node-id=12-34" gives "AbC" and "12:34". Blanks around a pasted link are
// ignored.
std::optional<ToolsFigma::FrameRef> ToolsFigma::extract(const QString &url)
{
    const QUrl link(url.trimmed(), QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    const QStringList segments = link.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() < 2)
        return std::nullopt;
    QString nodeId = QUrlQuery(link).queryItemValue(QStringLiteral("node-id"), QUrl::FullyDecoded);
    if (segments.at(1).isEmpty() || nodeId.isEmpty())
        return std::nullopt;
    nodeId.replace(QLatin1Char('-'), QLatin1Char(':'));
    return FrameRef{segments.at(1), nodeId};
}

// Members are read only before the first `co_await`; from there on the code works with locals,
// because the object may be destroyed while a request runs. Keep it so when adding steps.
QCoro::Task<QByteArray> ToolsFigma::loadFromUrl(QString url)
{
    if (m_accessToken.isEmpty())
        throw FigmaError(QString::fromLatin1(kErrorNoToken));
    const std::optional<FrameRef> frame = extract(url);
    if (!frame)
        throw FigmaError(QString::fromLatin1(kErrorNotExtracted));

    HttpRequest request;
    request.url = m_apiUrl;
    QString basePath = m_apiUrl.path();
    // Strips trailing slashes so that a base path of "/proxy/" gives "/proxy/v1/images/..."
    // without a double slash.
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    request.url.setPath(basePath + QStringLiteral("/v1/images/") + frame->fileKey);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"), frame->nodeId);
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("png"));
    request.url.setQuery(query);
    request.setHeader("X-Figma-Token", m_accessToken.toUtf8());

    // Clients are held for the whole call: the service may go meanwhile.
    auto api = m_api;
    auto images = m_images;
    HttpResponse answer;
    try {
        auto fetching = api->fetch(std::move(request));
        answer = co_await std::move(fetching);
    } catch (const HttpFailure &failure) {
        // No response means the server was not reached, and that transport failure goes on
        // unchanged; an error answer becomes a FigmaError.
        if (!failure.response())
            throw;
        throw FigmaError(QString::fromLatin1(kErrorUnknown));
    }
    // Only 200 carries the images map; other successes have none to give.
    if (answer.statusCode != 200)
        throw FigmaError(QString::fromLatin1(kErrorUnknown));

    const Json body = parseBoundedJson(answer.body);
    // The images map is looked up by node id in its colon form, "12:34", which is why `extract`
    // replaces the hyphens.
    const std::string node = frame->nodeId.toStdString();
    // Each test guards the next: indexing a const JSON object with a missing key is undefined, so
    // `contains` must come first. A null entry for the node fails `is_string` and ends in the same
    // error.
    if (!body.is_object() || !body.contains("images") || !body["images"].is_object() || !body["images"].contains(node)
        || !body["images"][node].is_string())
        throw FigmaError(QString::fromLatin1(kErrorNoImageUrl));
    const QUrl imageUrl(QString::fromStdString(body["images"][node].get<std::string>()));

    // The picture lies on a storage host of its own: the token is not sent there.
    HttpRequest download;
    download.url = imageUrl;
    HttpResponse picture;
    try {
        auto fetching = images->fetch(std::move(download));
        picture = co_await std::move(fetching);
    } catch (const HttpFailure &failure) {
        if (!failure.response())
            throw;
        throw FigmaError(QStringLiteral("Error: ") + QString::fromUtf8(failure.response()->body));
    }
    // Anything but 200 counts as a failure, and the body is then shown as the error's text instead
    // of being kept as a picture.
    if (picture.statusCode != 200)
        throw FigmaError(QStringLiteral("Error: ") + QString::fromUtf8(picture.body));
    co_return picture.body;
}

} // namespace gs
