#include "dish_image_provider.h"

#include "app_error.h"
#include "async.h"
#include "services/service_dish_images.h"
#include "thread_handover.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMutex>
#include <QQmlEngine>
#include <QThreadPool>
#include <QUrl>
#include <memory>

namespace gs {

namespace {

// The response and the work that fills it meet here: the work may finish
// on any thread after the loader has dropped the response.
struct ResponseState {
    QMutex mutex;
    class DishImageResponse *response = nullptr;
};

class DishImageResponse : public QQuickImageResponse {
public:
    explicit DishImageResponse(std::shared_ptr<ResponseState> state) : m_state(std::move(state))
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->response = this;
    }
    ~DishImageResponse() override
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->response = nullptr;
    }
    // The picture reader reads the result on its own thread, after the
    // finished signal has crossed from the decoding thread; its event queue
    // orders the two, but only inside Qt, so the result keeps a lock of its
    // own (never held while finished() is emitted, whose receiver may read
    // the result at once on the same thread).
    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_resultMutex);
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override
    {
        QMutexLocker lock(&m_resultMutex);
        return m_error;
    }

    // The picture reader no longer waits for this picture (its item went, or
    // its engine). It deletes a response only once it has finished, and a
    // reader that ends with its engine forgets the ones still running: so
    // the response finishes here at once, and the work, when it ends, finds
    // it finished.
    void cancel() override
    {
        QMutexLocker lock(&m_state->mutex);
        finish({}, QStringLiteral("cancelled"));
    }

    // Called with the state's mutex held; only the first call counts.
    void finish(QImage image, QString error)
    {
        if (m_finished)
            return;
        m_finished = true;
        {
            QMutexLocker lock(&m_resultMutex);
            m_image = std::move(image);
            m_error = std::move(error);
        }
        Q_EMIT finished();
    }

private:
    std::shared_ptr<ResponseState> m_state;
    mutable QMutex m_resultMutex;
    QImage m_image;
    QString m_error;
    bool m_finished = false;
};

void deliver(const std::shared_ptr<ResponseState> &state, QImage image, QString error)
{
    QMutexLocker lock(&state->mutex);
    if (state->response)
        state->response->finish(std::move(image), std::move(error));
}

// Decoded at the smallest size that still covers `requested`, never larger
// than the picture.
QImage decode(const QByteArray &bytes, const QSize &requested)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && requested.width() > 0 && requested.height() > 0) {
        const double factor = std::max(double(requested.width()) / full.width(), double(requested.height()) / full.height());
        if (factor < 1)
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(full.width() * factor))), std::max(1, int(std::ceil(full.height() * factor)))));
    }
    return reader.read();
}

QCoro::Task<void> fetchAndDecode(std::weak_ptr<ServiceDishImages> dishes, QString url, QSize requested, std::shared_ptr<ResponseState> state)
{
    QByteArray bytes;
    QString error;
    try {
        auto service = dishes.lock();
        if (!service)
            throw AppError(QStringLiteral("no dish pictures service"));
        auto fetching = service->getImageFile(url);
        bytes = co_await std::move(fetching);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (!error.isEmpty()) {
        deliver(state, {}, error);
        co_return;
    }
    // Handed over once made, through a tag of its own: the work reads its
    // captures before it could name any of them.
    static const char decodeQueue = 0;
    std::function<void()> work = [bytes, requested, state] {
        takeOver(&decodeQueue);
        const QImage image = decode(bytes, requested);
        deliver(state, image, image.isNull() ? QStringLiteral("the picture cannot be decoded") : QString());
    };
    handOver(&decodeQueue);
    QThreadPool::globalInstance()->start(std::move(work));
}

} // namespace

QQuickImageResponse *DishImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto state = std::make_shared<ResponseState>();
    auto *response = new DishImageResponse(state);
    const QString url = QUrl::fromPercentEncoding(id.toUtf8());
    // The loader asks on a thread of its own; the fetch belongs to the UI thread.
    if (!postToApp([dishes = m_dishes, url, requestedSize, state] { detach(fetchAndDecode(dishes, url, requestedSize, state)); }))
        deliver(state, {}, QStringLiteral("no application to fetch the picture"));
    return response;
}

void DishImageProvider::install(QQmlEngine &engine, std::weak_ptr<ServiceDishImages> dishes)
{
    if (!engine.imageProvider(QString::fromLatin1(kName)))
        engine.addImageProvider(QString::fromLatin1(kName), new DishImageProvider(std::move(dishes)));
}

QString DishImageProvider::sourceOf(const QString &url)
{
    if (url.isEmpty())
        return {};
    return QStringLiteral("image://") + QString::fromLatin1(kName) + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(url));
}

} // namespace gs
