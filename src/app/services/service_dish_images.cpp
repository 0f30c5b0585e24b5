/*
 * Serves pictures from the disk cache or the network, limits how many downloads run at once, and
 * in the two corner modes remembers a corner pixel's colour per address. getImageFile() looks in
 * the cache first and otherwise awaits download(), which takes a slot, waits for the reply and
 * gives the slot back. Suspended downloads are listed in m_waiting or m_running, and the
 * destructor resumes them, so code after an await must check the life token before it touches the
 * service.
 */
#include "service_dish_images.h"

#include "app_error.h"
#include "logger/logger.h"
#include "services/image_cache_manager.h"
#include "tools/tools_mapper.h"
#include "tools/tools_storage.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QNetworkReply>
#include <memory>
#include <utility>

namespace gs {

namespace {

// An absent mode equals neither name and gives false.
bool isCornerMode(const std::optional<QString> &mode)
{
    return mode == QLatin1String("color_left") || mode == QLatin1String("color_right");
}

} // namespace

ServiceDishImages::ServiceDishImages(Links links) : m_links(std::move(links))
{
    // Read once at construction, so a limit stored later takes effect with the next service
    // object.
    if (m_links.storage && m_links.storage->isInitialised())
        m_fetchLimit = fetchLimitOf(m_links.storage->getStringNullable(QString::fromLatin1(kKeyConcurrentFetches)));
}

// A limit of zero or less would grant no slot and leave every download waiting, so the default
// replaces it.
ServiceDishImages::ServiceDishImages(Links links, int fetchLimit)
    : m_links(std::move(links)), m_fetchLimit(fetchLimit > 0 ? fetchLimit : kDefaultFetchLimit)
{
}

ServiceDishImages::~ServiceDishImages()
{
    // Ended first, so that the coroutines resumed below find a dead token and leave the members
    // alone.
    m_life.end();
    // Fetches still waiting for a slot end with a DisposedError rather than
    // waiting for ever on a service that is gone.
    auto waiting = std::move(m_waiting);
    // The flag lies in the awaiter inside the coroutine's frame, so it is written before resume(),
    // after which the frame may be gone.
    for (Waiter &w : waiting) {
        *w.disposed = true;
        w.handle.resume();
    }
    // A download still on the wire is aborted and its fetch ends with a
    // DisposedError. Left running, the reply would go with the shared network
    // manager without ever finishing, and the fetch with everything awaiting
    // it would stay suspended for good.
    for (const Running &running : std::exchange(m_running, {})) {
        if (running.reply) {
            // abort() emits finished, so the signal is disconnected first; otherwise
            // replyFinished() would be called during destruction.
            QObject::disconnect(running.reply, nullptr, nullptr, nullptr);
            running.reply->abort();
            running.reply->deleteLater();
        }
        // Resumed even when the reply has already gone, since nothing else would wake this fetch.
        running.handle.resume();
    }
}

bool ServiceDishImages::ReplyAwaiter::await_ready() const
{
    // A finished reply emits no further signal, so suspending on it would wait for ever.
    return reply->isFinished();
}

void ServiceDishImages::ReplyAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    service->m_running.append(Running{reply, handle});
    ServiceDishImages *owner = service;
    // The lambda copies both pointers instead of capturing the awaiter, which lives in the
    // coroutine's frame. With the reply as context object, the connection ends with it.
    QObject::connect(reply, &QNetworkReply::finished, reply, [owner, reply = reply] { owner->replyFinished(reply); });
}

void ServiceDishImages::replyFinished(QNetworkReply *reply)
{
    for (qsizetype i = 0; i < m_running.size(); ++i) {
        if (m_running[i].reply == reply) {
            // The handle is copied and the entry removed before resuming, because the resumed code
            // may start downloads that change m_running. Nothing touches the list afterwards.
            const std::coroutine_handle<> handle = m_running[i].handle;
            m_running.removeAt(i);
            handle.resume();
            return;
        }
    }
}

int ServiceDishImages::fetchLimitOf(const std::optional<QString> &stored)
{
    if (!stored)
        return kDefaultFetchLimit;
    bool ok = false;
    const int value = stored->trimmed().toInt(&ok);
    // " 4 " gives 4, while "0", "-2" and "abc" fall back to the default.
    return ok && value > 0 ? value : kDefaultFetchLimit;
}

QByteArray ServiceDishImages::acceptHeader()
{
    return QByteArrayLiteral("image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp");
}

ImageCacheManager &ServiceDishImages::imageCache() const
{
    if (!m_links.cache)
        throw ProgrammingError(QStringLiteral("ServiceDishImages: no image cache"));
    return m_links.cache();
}

std::optional<QString> ServiceDishImages::currentMode() const
{
    return m_links.mode ? m_links.mode() : std::nullopt;
}

void ServiceDishImages::modeCheck()
{
    const std::optional<QString> mode = currentMode();
    // The outer optional is empty until the first check and the inner one when no mode is set, so
    // the first call passes this test even without a mode.
    if (m_mode && *m_mode == mode)
        return;
    m_mode = mode;
    // Colours taken from one corner do not hold for the other, so a new mode starts with none.
    m_colors.clear();
}

std::optional<QColor> ServiceDishImages::getColor(const QString &url)
{
    // Fills m_mode, which the next line dereferences.
    modeCheck();
    const std::optional<QString> &mode = *m_mode;
    if (!mode || mode->isEmpty() || *mode == QLatin1String("default"))
        return std::nullopt;
    if (isCornerMode(mode)) {
        // In a corner mode the colour is known once getImageFile() has handled the address; until
        // then there is none.
        const auto it = m_colors.constFind(url);
        if (url.isEmpty() || it == m_colors.constEnd())
            return std::nullopt;
        return *it;
    }
    // Any other mode text is taken as a colour itself, and one that cannot be converted counts as
    // no colour.
    try {
        return ToolsMapper::asColor(*mode);
    } catch (...) {
        return std::nullopt;
    }
}

QColor ServiceDishImages::cornerColor(const QByteArray &bytes, bool left)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("the picture cannot be decoded: ") + reader.errorString());
    // Depth counts the bits of a whole pixel, so 32 still admits four channels of 8 bits.
    if (image.depth() > 32)
        throw AppError(QStringLiteral("the picture has more than 8 bits per channel"));
    // Coordinates start at 0: a 200 by 100 picture is read at (0, 99) for left and (199, 99) for
    // right.
    const int x = left ? 0 : image.width() - 1;
    return image.pixelColor(x, image.height() - 1);
}

QString ServiceDishImages::elapsedText(std::chrono::microseconds elapsed)
{
    const qint64 us = elapsed.count();
    // 3661000042 microseconds are 3661 whole seconds and 42 over, printed as 1:01:01.000042; the
    // hours are not padded.
    const qint64 seconds = us / 1000000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(us % 1000000, 6, 10, QLatin1Char('0'));
}

bool ServiceDishImages::SlotAwaiter::await_ready()
{
    if (service->m_downloads < service->m_fetchLimit) {
        ++service->m_downloads;
        return true;
    }
    return false;
}

void ServiceDishImages::SlotAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    // m_downloads is not raised for a waiting fetch, because releaseSlot() hands it a slot that is
    // already counted. The flag's address stays valid while the coroutine is suspended.
    service->m_waiting.push_back(Waiter{handle, &disposed});
}

void ServiceDishImages::SlotAwaiter::await_resume() const
{
    if (disposed)
        throw DisposedError(QStringLiteral("ServiceDishImages disposed"));
}

void ServiceDishImages::releaseSlot()
{
    if (m_waiting.empty()) {
        --m_downloads;
        return;
    }
    // The slot passes to the longest waiting fetch, which starts now.
    const Waiter next = m_waiting.front();
    // Removed before resuming, as the resumed fetch may change the queue. m_downloads stays as it
    // is: with a limit of 2, two running and one waiting, the first to end leaves the count at 2.
    m_waiting.pop_front();
    next.handle.resume();
}

QCoro::Task<QByteArray> ServiceDishImages::download(QString url)
{
    auto alive = m_life.token();
    co_await SlotAwaiter{this};
    // Created after the slot is granted, so a fetch disposed while waiting returns none. From here
    // on each way out, by return or exception, gives the slot back if the service still lives.
    struct Release {
        ServiceDishImages *service;
        LifeToken alive;
        ~Release()
        {
            if (alive)
                service->releaseSlot();
        }
    } release{this, alive};
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader(QByteArrayLiteral("Accept"), acceptHeader());
    QPointer<QNetworkReply> reply = imageCache().manager().get(request);
    co_await ReplyAwaiter{this, reply.data()};
    // Checked ahead of the reply, because the destructor resumes this coroutine too.
    if (!alive)
        throw DisposedError(QStringLiteral("ServiceDishImages disposed"));
    if (!reply)
        throw AppError(QStringLiteral("the picture request was dropped"));
    // Deletion waits for the event loop, so the error and the bytes can still be read below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        throw AppError(reply->errorString());
    co_return reply->readAll();
}

QCoro::Task<QByteArray> ServiceDishImages::getImageFile(QString url)
{
    auto alive = m_life.token();
    modeCheck();
    // Counts cache hits and fetches waiting for a slot too, so the queue figure logged below
    // includes this call.
    ++m_inProgress;
    QElapsedTimer started;
    started.start();
    try {
        QByteArray bytes;
        bool fromCache = false;
        // A cached picture is used as stored, without asking the server and without taking a slot.
        // If the entry yields no device, the download below takes over.
        if (QAbstractNetworkCache *disk = imageCache().manager().cache(); disk && disk->metaData(QUrl(url)).isValid()) {
            std::unique_ptr<QIODevice> file(disk->data(QUrl(url)));
            if (file) {
                bytes = file->readAll();
                fromCache = true;
            }
        }
        if (!fromCache) {
            auto fetching = download(url);
            bytes = co_await std::move(fetching);
        }
        if (!alive)
            throw DisposedError(QStringLiteral("ServiceDishImages disposed"));
        // The mode may have changed while the picture travelled.
        modeCheck();
        const std::optional<QString> mode = *m_mode;
        // An address is decoded once per mode. The colour is stored before colorFound runs, so a
        // listener that calls getColor() finds it. A picture that cannot be decoded makes the
        // fetch fail here.
        if (isCornerMode(mode) && !m_colors.contains(url)) {
            m_colors.insert(url, cornerColor(bytes, mode == QLatin1String("color_left")));
            if (m_links.colorFound)
                m_links.colorFound(url);
        }
        logI(QStringLiteral("Конец загрузки изображения. Время[%1] Кеш[%2] Очередь[%3] url[%4]")
                 .arg(elapsedText(std::chrono::microseconds(started.nsecsElapsed() / 1000)),
                      fromCache ? QStringLiteral("true") : QStringLiteral("false"))
                 .arg(m_inProgress)
                 .arg(url));
        --m_inProgress;
        co_return bytes;
    } catch (const DisposedError &) {
        // Passed on without a log entry or a change to m_inProgress, since the service may no
        // longer exist.
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logE(QStringLiteral("Ошибка при загрузке изображения: ") + url, errorText(error));
        if (alive)
            --m_inProgress;
        std::rethrow_exception(error);
    }
}

} // namespace gs
