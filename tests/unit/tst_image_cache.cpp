// The shared image cache: managers over one
// disk-cache folder with a size cap, the QML engines' factory, and the
// offline fallback: a picture served once is answered from the
// cache when its host is unreachable later.
#include "http_test_server.h"
#include "services/image_cache_manager.h"
#include "test_support.h"

#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>

using namespace gs;

namespace {

// Starts like a PNG but holds no decodable image. The tests here compare bytes and never decode
// them.
const QByteArray kPicture = QByteArrayLiteral("\x89PNG\r\n\x1a\n picture bytes");

// What a test needs from a reply, copied out so that the reply itself can go. A status of 0 means
// that the reply carried no HTTP status, since an unset attribute converts to 0.
struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    bool fromCache = false;
    int status = 0;
};

// Sends a GET and spins the event loop until the reply finishes, so the tests read in a straight
// line. After 15 seconds it gives up without failing, and an unfinished reply can still report
// NoError, so callers compare the body or status as well as the error.
Fetched fetch(QNetworkAccessManager &manager, const QString &url)
{
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // use up the full 15 seconds.
    if (!reply->isFinished())
        finished.wait(15000);
    Fetched out;
    out.error = reply->error();
    out.body = reply->readAll();
    out.fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Deletion is deferred to the event loop, as Qt asks for replies. The body and attributes are
    // already copied into the result.
    reply->deleteLater();
    return out;
}

} // namespace

// Apart from the checks of defaults and of error codes, each test gives its cache an "images"
// folder under its own fixture's directory, so what one test stores is not meant to answer
// another's request.
class TstImageCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no arguments the cache lives under the platform's cache location with the default size
    // cap, and constructing it does not make it the default one. The manager made from it must
    // carry the same folder and cap on its disk cache.
    void defaults()
    {
        test::Fixture f;
        ImageCacheManager cache;
        QVERIFY(cache.folder().startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        QCOMPARE(cache.maximumSize(), ImageCacheManager::kDefaultMaximumSize);
        QVERIFY(!cache.isDefault());
        std::unique_ptr<QNetworkAccessManager> manager(cache.createManager());
        auto *disk = qobject_cast<QNetworkDiskCache *>(manager->cache());
        QVERIFY(disk);
        // QNetworkDiskCache keeps its directory as an absolute path with a trailing slash, so the
        // expected value is built the same way.
        QCOMPARE(disk->cacheDirectory(), QDir(cache.folder()).absolutePath() + QLatin1Char('/'));
        QCOMPARE(disk->maximumCacheSize(), ImageCacheManager::kDefaultMaximumSize);
    }

    // Fetches a picture while the host is up, stops the host and fetches the same address through
    // a second manager. The second answer can only come from the folder both managers use.
    void servedOnceThenFromTheCacheWhenTheHostIsGone()
    {
        test::Fixture f;
        ImageCacheManager cache(f.dir.filePath(QStringLiteral("images")));
        test::HttpTestServer server;
        int hits = 0;
        server.server.Get("/photo.png", [&](const httplib::Request &, httplib::Response &res) {
            ++hits;
            // No Cache-Control or expiry is sent, so the fallback has to work for a host that says
            // nothing about caching.
            res.set_content(kPicture.toStdString(), "image/png");
        });
        server.start();
        const QString url = server.url(QStringLiteral("/photo.png"));

        const Fetched first = fetch(cache.manager(), url);
        QCOMPARE(first.error, QNetworkReply::NoError);
        QCOMPARE(first.body, kPicture);
        // Proves that the first body came from the host and not from something already in the
        // folder.
        QCOMPARE(hits, 1);

        // The url keeps its old port, where connections are now refused. The address has to stay
        // the same, because the cache finds the picture by it.
        server.stop();
        // Another manager over the same folder (as a QML engine's would be).
        std::unique_ptr<QNetworkAccessManager> other(cache.createManager());
        const Fetched again = fetch(*other, url);
        QCOMPARE(again.error, QNetworkReply::NoError);
        QCOMPARE(again.body, kPicture);
        QVERIFY(again.fromCache);
        // The stored answer brings its HTTP status along, so a reader sees an ordinary 200
        // although no host replied.
        QCOMPARE(again.status, 200);
        // Logged on the UI thread, whichever thread the reply finished on.
        QTRY_COMPARE(f.levelOf(QStringLiteral("Image host unreachable, shown from the cache")), std::optional(LogLevel::Warning));

        // A picture never served has nothing to fall back on.
        const Fetched never = fetch(*other, server.url(QStringLiteral("/never.png")));
        // With no stored copy the caller gets the original network error, not one about a cache
        // miss.
        QCOMPARE(never.error, QNetworkReply::ConnectionRefusedError);
        QVERIFY(never.body.isEmpty());
    }

    // A host that answers that the picture is gone is believed.
    void aMissingPictureIsNotReplaced()
    {
        test::Fixture f;
        ImageCacheManager cache(f.dir.filePath(QStringLiteral("images")));
        test::HttpTestServer server;
        // Read on the server's thread.
        std::atomic<bool> gone = false;
        server.server.Get("/photo.png", [&](const httplib::Request &, httplib::Response &res) {
            if (gone) {
                res.status = 404;
                // Returns with an empty body, so the stored picture could only show up if the
                // cache had put it there.
                return;
            }
            res.set_content(kPicture.toStdString(), "image/png");
        });
        server.start();
        const QString url = server.url(QStringLiteral("/photo.png"));
        // Fills the cache first. Without a stored copy the 404 below would prove nothing, as there
        // would be nothing to replace it with.
        QCOMPARE(fetch(cache.manager(), url).body, kPicture);
        gone = true;
        const Fetched after = fetch(cache.manager(), url);
        QCOMPARE(after.error, QNetworkReply::ContentNotFoundError);
        QCOMPARE(after.status, 404);
    }

    // Many pictures asked at once, as Qt Quick's reader asks (pipelining
    // allowed), of a host some of them are missing on: every answer stays
    // with its own request. The loopback server, like some servers and
    // proxies, loses requests pipelined behind another.
    void answersStayWithTheirRequests()
    {
        test::Fixture f;
        ImageCacheManager cache(f.dir.filePath(QStringLiteral("images")));
        test::HttpTestServer server;
        server.server.Get(R"(/ok-(\d+)\.png)", [](const httplib::Request &req, httplib::Response &res) {
            // The body repeats the number from the path, so an answer handed to the wrong request
            // shows up as a wrong body.
            res.set_content("ok-" + req.matches[1].str(), "image/png");
        });
        server.start();
        constexpr int kCount = 120;
        std::vector<QNetworkReply *> replies;
        for (int i = 0; i < kCount; ++i) {
            // Odd numbers go to a path with no handler, which the server answers with 404, and
            // even ones to a real picture: 7 asks for /missing/7.png and 8 for /ok-8.png.
            // Neighbouring requests thus expect different answers.
            const QString path = i % 2 ? QStringLiteral("/missing/%1.png").arg(i) : QStringLiteral("/ok-%1.png").arg(i);
            QNetworkRequest request(QUrl(server.url(path)));
            request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
            // The replies are only collected here. The event loop does not run until all 120
            // requests are made, so they are outstanding together.
            replies.push_back(cache.manager().get(request));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isFinished(); }), 15000);
        for (int i = 0; i < kCount; ++i) {
            QNetworkReply *reply = replies[size_t(i)];
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The status alone catches a swap between neighbours. The body check below also
            // catches one between two pictures that both exist.
            QCOMPARE(status, i % 2 ? 404 : 200);
            if (status == 200)
                QCOMPARE(reply->readAll(), QByteArray("ok-") + QByteArray::number(i));
            reply->deleteLater();
        }
    }

    // Offline, a stored picture is answered without error and one not stored fails. The .invalid
    // domain is reserved and never resolves, so no real host can supply either.
    void offlineReadsTheCacheAlone()
    {
        test::Fixture f;
        ImageCacheManager cache(f.dir.filePath(QStringLiteral("images")));
        const QUrl url(QStringLiteral("https://images.guest-screen.invalid/a.png"));
        // Puts the picture in directly, with no server involved, while the cache is still online.
        QVERIFY(cache.store(url, kPicture, QByteArrayLiteral("image/png")));
        cache.setOffline(true);
        QVERIFY(cache.isOffline());
        const Fetched stored = fetch(cache.manager(), url.toString());
        QCOMPARE(stored.error, QNetworkReply::NoError);
        QCOMPARE(stored.body, kPicture);
        const Fetched missing = fetch(cache.manager(), QStringLiteral("https://images.guest-screen.invalid/b.png"));
        // Only the failure is required, not a particular error code.
        QVERIFY(missing.error != QNetworkReply::NoError);
    }

    // Decides which errors may be covered by a stored picture: those where the host gave no usable
    // answer. A 404 or 403 is the host's own decision and must reach the caller.
    void failuresThatFallBack()
    {
        QVERIFY(CacheFallbackReply::isNetworkFailure(QNetworkReply::ConnectionRefusedError));
        QVERIFY(CacheFallbackReply::isNetworkFailure(QNetworkReply::HostNotFoundError));
        QVERIFY(CacheFallbackReply::isNetworkFailure(QNetworkReply::TimeoutError));
        // Qt also reports a transfer that ran into its timeout as a cancelled operation.
        QVERIFY(CacheFallbackReply::isNetworkFailure(QNetworkReply::OperationCanceledError));
        QVERIFY(CacheFallbackReply::isNetworkFailure(QNetworkReply::ProxyConnectionRefusedError));
        // This is a 503: the host did answer, but only to say that it cannot serve now, so it
        // counts with the network failures.
        QVERIFY(CacheFallbackReply::isNetworkFailure(QNetworkReply::ServiceUnavailableError));
        QVERIFY(!CacheFallbackReply::isNetworkFailure(QNetworkReply::NoError));
        QVERIFY(!CacheFallbackReply::isNetworkFailure(QNetworkReply::ContentNotFoundError));
        QVERIFY(!CacheFallbackReply::isNetworkFailure(QNetworkReply::ContentAccessDenied));
    }

    // Every engine set up after the cache is made the default takes its managers from the cache.
    void engineFactory()
    {
        test::Fixture f;
        ImageCacheManager cache(f.dir.filePath(QStringLiteral("images")));
        // Declared after the cache and so destroyed before it, which keeps the cache alive for as
        // long as the engine holds a manager taken from it.
        QQmlEngine engine;
        cache.install(engine);
        QVERIFY(engine.networkAccessManagerFactory());
        // The engine creates its manager on the first call, through whatever factory is set by
        // then, so install() has to come first.
        QNetworkAccessManager *manager = engine.networkAccessManager();
        QVERIFY(qobject_cast<CachingNetworkAccessManager *>(manager));
        auto *disk = qobject_cast<QNetworkDiskCache *>(manager->cache());
        QVERIFY(disk);
        QCOMPARE(disk->cacheDirectory(), QDir(cache.folder()).absolutePath() + QLatin1Char('/'));
    }
};

QTEST_MAIN(TstImageCache)
#include "tst_image_cache.moc"
