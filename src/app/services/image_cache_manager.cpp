/*
 * Fetches web pictures through a disk cache and shows the cached copy when their host cannot be
 * reached. The settings sit in one mutex-guarded object shared by the manager class and the
 * factory given to the QML engine. Each network manager copies them when it is made, so a change
 * reaches only managers made later. Online, a web GET is wrapped in a reply that waits for the
 * real one to finish, then hands over its answer or the cached body in one piece. Offline, the
 * request goes to the cache alone.
 */
#include "image_cache_manager.h"

#include "thread_handover.h"

#include <QCoreApplication>

#include "logger/logger.h"

#include <QDir>
#include <cstring>
#include <QMutexLocker>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QStandardPaths>

namespace gs {

namespace {

// As long as any other transfer of the application may stall.
constexpr int kTransferTimeoutMs = 30000;

} // namespace

// The settings are held by shared pointer because factories keep using them, perhaps after this
// object is gone.
ImageCacheManager::ImageCacheManager(QString folder, qint64 maximumSize) : m_settings(std::make_shared<Settings>())
{
    m_settings->folder = std::move(folder);
    m_settings->maximumSize = maximumSize;
}

ImageCacheManager::~ImageCacheManager()
{
    delete m_manager.data();
}

QString ImageCacheManager::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

QString ImageCacheManager::folder() const
{
    QMutexLocker lock(&m_settings->mutex);
    return m_settings->folder;
}

qint64 ImageCacheManager::maximumSize() const
{
    QMutexLocker lock(&m_settings->mutex);
    return m_settings->maximumSize;
}

// Deleting the manager makes the next manager() call build one with the new folder, so references
// obtained earlier become invalid. manager() tests the pointer after this delete, so it has to
// clear itself, as a QPointer does. Managers already made for an engine keep the old folder.
void ImageCacheManager::setFolder(const QString &folder)
{
    {
        QMutexLocker lock(&m_settings->mutex);
        m_settings->folder = folder;
    }
    delete m_manager.data();
}

// Drops the manager for the same reason as setFolder(): its offline flag was fixed when it was
// made.
void ImageCacheManager::setOffline(bool offline)
{
    {
        QMutexLocker lock(&m_settings->mutex);
        m_settings->offline = offline;
    }
    delete m_manager.data();
}

bool ImageCacheManager::isOffline() const
{
    QMutexLocker lock(&m_settings->mutex);
    return m_settings->offline;
}

// The lock is held throughout, so folder, size and offline flag belong to the same moment. The
// caller owns the result unless it passes a parent.
QNetworkAccessManager *ImageCacheManager::createManager(QObject *parent) const
{
    QMutexLocker lock(&m_settings->mutex);
    return new CachingNetworkAccessManager(m_settings->folder, m_settings->maximumSize, m_settings->offline, parent);
}

QNetworkAccessManager &ImageCacheManager::manager()
{
    if (!m_manager)
        m_manager = createManager();
    return *m_manager;
}

// The engine does not take ownership of its factory, so the factory is made its child to be
// deleted with it.
void ImageCacheManager::install(QQmlEngine &engine) const
{
    engine.setNetworkAccessManagerFactory(new ImageCacheFactory(m_settings, &engine));
}

// Writes an entry as if the picture had just been fetched from `url`, through a short-lived cache
// object on the same folder. Returns true only if the entry can be read back.
bool ImageCacheManager::store(const QUrl &url, const QByteArray &bytes, const QByteArray &contentType) const
{
    QNetworkDiskCache cache;
    cache.setCacheDirectory(folder());
    cache.setMaximumCacheSize(maximumSize());
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    meta.setLastModified(QDateTime::currentDateTimeUtc());
    meta.setRawHeaders({{QByteArrayLiteral("Content-Type"), contentType},
                        {QByteArrayLiteral("Content-Length"), QByteArray::number(bytes.size())}});
    meta.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, 200},
                        {QNetworkRequest::HttpReasonPhraseAttribute, QByteArrayLiteral("OK")}});
    // The device belongs to the cache. Null means that the cache refused the entry.
    QIODevice *device = cache.prepare(meta);
    if (!device)
        return false;
    if (device->write(bytes) != bytes.size()) {
        // Drops the half-written entry, so a cut-off picture is never served.
        cache.remove(url);
        return false;
    }
    // Only this call completes the entry. It returns nothing, hence the look-up that follows.
    cache.insert(device);
    return cache.metaData(url).isValid();
}

// The cache belongs to this manager, though several managers may share one folder. A transfer that
// stalls past the limit ends with an error that counts as a network failure, so the cached picture
// is shown.
CachingNetworkAccessManager::CachingNetworkAccessManager(const QString &folder, qint64 maximumSize, bool offline, QObject *parent)
    : QNetworkAccessManager(parent), m_offline(offline)
{
    auto *cache = new QNetworkDiskCache(this);
    cache->setCacheDirectory(folder);
    cache->setMaximumCacheSize(maximumSize);
    setCache(cache);
    setTransferTimeout(kTransferTimeoutMs);
}

// Only web GETs are changed; other operations and schemes, such as local files, pass through as
// they are.
QNetworkReply *CachingNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (op != GetOperation || !web)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    QNetworkRequest own(request);
    // Qt Quick's picture reader asks for pipelining on every picture. Behind
    // a server or proxy that mishandles pipelined requests, answers are paired
    // with the wrong requests: a healthy promotion gets another picture's 404
    // and leaves the carousel, or a picture waits for an answer that never
    // comes. One request at a time per connection costs a little latency only.
    own.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
    if (m_offline) {
        // Answers from the cache or fails, without touching the network. No fallback wrapper is
        // needed, since the cache has already been asked.
        own.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(op, own, outgoingData);
    }
    QNetworkReply *inner = QNetworkAccessManager::createRequest(op, own, outgoingData);
    return new CacheFallbackReply(inner, cache(), this);
}

CacheFallbackReply::CacheFallbackReply(QNetworkReply *inner, QAbstractNetworkCache *cache, QObject *parent)
    : QNetworkReply(parent), m_inner(inner), m_cache(cache)
{
    setRequest(inner->request());
    setUrl(inner->request().url());
    setOperation(QNetworkAccessManager::GetOperation);
    open(QIODevice::ReadOnly);
    // The inner reply stays its manager's child: the manager deletes every
    // reply among its descendants when it goes, so a reply must not own one.
    connect(inner, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(inner, &QNetworkReply::finished, this, &CacheFallbackReply::onInnerFinished);
}

// A missing host (3) or an internal server error (401 in Qt's numbering, not HTTP's) gives true.
// Content not found (203) gives false: the host did answer, so an old copy must not hide that the
// picture is gone.
bool CacheFallbackReply::isNetworkFailure(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    if (error == QNetworkReply::NoError)
        return false;
    // 1-99: connection level (refused, closed, host not found, time-out,
    // TLS, temporary failure...); 101-199: proxy; 401-499: the server failed.
    return (code > 0 && code < 100) || (code > 100 && code < 200) || (code > 400 && code < 500);
}

CacheFallbackReply::~CacheFallbackReply()
{
    if (m_inner) {
        // Comes before the abort, which emits finished at once and would otherwise call back into
        // an object being destroyed.
        m_inner->disconnect(this);
        m_inner->abort();
        // Never deleted here: the manager may be deleting it in the same pass.
        m_inner->deleteLater();
    }
}

void CacheFallbackReply::abort()
{
    if (isFinished())
        return;
    // Set before the inner abort, which reaches onInnerFinished() within the call. A cancelled
    // request has error code 5, which would otherwise pass for a network failure and bring up the
    // cached copy.
    m_aborted = true;
    if (m_inner)
        m_inner->abort();
}

qint64 CacheFallbackReply::bytesAvailable() const
{
    return (m_body.size() - m_position) + QNetworkReply::bytesAvailable();
}

// Returns 0 while data may still come and -1 once the finished reply is read out. With `maxSize`
// 4, a body of 10 bytes goes out as 4, 4 and 2.
qint64 CacheFallbackReply::readData(char *data, qint64 maxSize)
{
    const qint64 left = m_body.size() - m_position;
    if (left <= 0)
        return isFinished() ? -1 : 0;
    const qint64 n = std::min(left, maxSize);
    std::memcpy(data, m_body.constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

// Called once the inner reply has finished, so the body is complete. The error is only stored
// here; finish() announces it.
void CacheFallbackReply::adopt(QNetworkReply &inner)
{
    for (const auto &[name, value] : inner.rawHeaderPairs())
        setRawHeader(name, value);
    for (auto attribute : {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
                           QNetworkRequest::SourceIsFromCacheAttribute, QNetworkRequest::RedirectionTargetAttribute})
        setAttribute(attribute, inner.attribute(attribute));
    if (inner.error() != QNetworkReply::NoError)
        setError(inner.error(), inner.errorString());
    m_body = inner.readAll();
}

// Returns false before anything has been changed, so the caller can still adopt the inner reply.
bool CacheFallbackReply::adoptCached()
{
    if (!m_cache)
        return false;
    // The caller owns the device that data() returns, hence the unique pointer.
    std::unique_ptr<QIODevice> cached(m_cache->data(url()));
    if (!cached)
        return false;
    const QNetworkCacheMetaData meta = m_cache->metaData(url());
    for (const auto &[name, value] : meta.rawHeaders())
        setRawHeader(name, value);
    // The reader sees an ordinary success. No error is set, although the network request failed.
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QByteArrayLiteral("OK"));
    setAttribute(QNetworkRequest::SourceIsFromCacheAttribute, true);
    m_body = cached->readAll();
    return true;
}

void CacheFallbackReply::onInnerFinished()
{
    QNetworkReply *inner = m_inner.data();
    if (!inner)
        return;
    const QNetworkReply::NetworkError error = inner->error();
    const bool fallBack = !m_aborted && isNetworkFailure(error);
    // The cache is read only after a network failure. With no entry there, the else branch passes
    // the real error on.
    if (fallBack && adoptCached()) {
        // This reply lives on the picture reader's thread; the logger, the
        // registry and the clock behind it belong to the UI thread.
        const QString caller = GS_CALLER_NAME();
        const QString message = QStringLiteral("Image host unreachable, shown from the cache: %1 (%2)").arg(url().toString(), inner->errorString());
        postToApp([caller, message] { logWithCaller(LogLevel::Warning, caller, message); });
    } else {
        adopt(*inner);
    }
    finish();
    // Deferred, because this slot runs inside the inner reply's own signal.
    inner->deleteLater();
}

// Announces the whole reply in the order readers expect: headers, error, data, end. An empty body
// skips the data signals.
void CacheFallbackReply::finish()
{
    const qint64 size = m_body.size();
    // Replaces any copied length, which may differ from the bytes held here, for instance when the
    // body came compressed.
    setHeader(QNetworkRequest::ContentLengthHeader, size);
    Q_EMIT metaDataChanged();
    if (error() != QNetworkReply::NoError)
        Q_EMIT errorOccurred(error());
    if (size > 0) {
        Q_EMIT downloadProgress(size, size);
        Q_EMIT readyRead();
    }
    // Must precede the signal, so that its receivers find the reply finished and readData()
    // reports the end.
    setFinished(true);
    Q_EMIT finished();
}

ImageCacheFactory::ImageCacheFactory(std::shared_ptr<const ImageCacheManager::Settings> settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
}

// The engine may call this from several threads at once, hence the lock. Settings are read at each
// call, so later managers follow changes made after install().
QNetworkAccessManager *ImageCacheFactory::create(QObject *parent)
{
    QMutexLocker lock(&m_settings->mutex);
    return new CachingNetworkAccessManager(m_settings->folder, m_settings->maximumSize, m_settings->offline, parent);
}

} // namespace gs
