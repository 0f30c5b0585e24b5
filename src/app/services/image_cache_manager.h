#pragma once

#include <QByteArray>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/QQmlNetworkAccessManagerFactory>
#include <memory>

class QQmlEngine;
class QAbstractNetworkCache;

namespace gs {

// The application's one image cache: every
// network picture is fetched through managers that share one
// QNetworkDiskCache folder in the per-user cache location, capped in size.
// Beyond that, a picture that was shown once keeps showing when its host
// is unreachable later: a fetch that fails on the network is answered from
// the cache when the cache holds the picture.
//
// QML engines get managers through `install` (their image loader runs on a
// thread of its own, so each gets its own manager over the same folder);
// C++ views use `manager()` on the UI thread.
class ImageCacheManager {
public:
    static constexpr qint64 kDefaultMaximumSize = 200LL * 1024 * 1024;

    explicit ImageCacheManager(QString folder = defaultFolder(), qint64 maximumSize = kDefaultMaximumSize);
    ~ImageCacheManager();

    // "<per-user cache location>/images".
    static QString defaultFolder();

    QString folder() const;
    qint64 maximumSize() const;
    // Moves the cache (before any picture is fetched: managers made earlier
    // keep their folder).
    void setFolder(const QString &folder);

    // Pictures drawn without any network: every fetch is answered from the
    // cache alone, and fails when the cache does not hold the picture.
    void setOffline(bool offline);
    bool isOffline() const;

    // Step 20: from now on every engine set up by the application takes its
    // network managers from this cache.
    void makeDefault() { m_default = true; }
    bool isDefault() const { return m_default; }

    // A new manager over the cache folder, owned by `parent`; may be called
    // from any thread (the manager lives on the calling thread).
    QNetworkAccessManager *createManager(QObject *parent = nullptr) const;
    // The UI thread's manager, made on first use.
    QNetworkAccessManager &manager();
    // Gives `engine` a factory of managers over this cache.
    void install(QQmlEngine &engine) const;

    // Puts a picture in the cache as if `url` had served it (render states
    // and tests). False when the cache could not take it.
    bool store(const QUrl &url, const QByteArray &bytes, const QByteArray &contentType) const;

    // The shared settings; managers read them when they are made.
    struct Settings {
        mutable QMutex mutex;
        QString folder;
        qint64 maximumSize = kDefaultMaximumSize;
        bool offline = false;
    };

private:
    std::shared_ptr<Settings> m_settings;
    bool m_default = false;
    QPointer<QNetworkAccessManager> m_manager;
};

// A network manager over the cache folder: GET requests fall back to the
// cache when the network fails (or read the cache alone when offline).
class CachingNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT

public:
    CachingNetworkAccessManager(const QString &folder, qint64 maximumSize, bool offline, QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    bool m_offline = false;
};

// Wraps a network reply; when it fails on the network, answers with the
// cached copy of the same address instead. Buffers the whole body.
class CacheFallbackReply : public QNetworkReply {
    Q_OBJECT

public:
    CacheFallbackReply(QNetworkReply *inner, QAbstractNetworkCache *cache, QObject *parent = nullptr);
    ~CacheFallbackReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

    // A failure that says nothing about the picture itself: the host could
    // not be reached, the connection broke or timed out, a proxy or the
    // server failed. A missing picture (404) is not one.
    static bool isNetworkFailure(QNetworkReply::NetworkError error);

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void onInnerFinished();
    void adopt(QNetworkReply &inner);
    bool adoptCached();
    void finish();

    QPointer<QNetworkReply> m_inner;
    QAbstractNetworkCache *m_cache = nullptr;
    QByteArray m_body;
    qint64 m_position = 0;
    bool m_aborted = false;
};

// The QML engines' factory; owned by its engine.
class ImageCacheFactory : public QObject, public QQmlNetworkAccessManagerFactory {
    Q_OBJECT

public:
    ImageCacheFactory(std::shared_ptr<const ImageCacheManager::Settings> settings, QObject *parent);
    QNetworkAccessManager *create(QObject *parent) override;

private:
    std::shared_ptr<const ImageCacheManager::Settings> m_settings;
};

} // namespace gs
