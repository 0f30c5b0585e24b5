// Dish pictures through the shared image cache: the Accept header, the
// corner colour of "color_left"/"color_right" and its event, the colour map
// emptied when the mode changes, the log lines, and the bound on downloads
// running at once against a loopback server that holds its answers.
#include "async.h"
#include "http_test_server.h"
#include "design_fixture.h"
#include "models/events.h"
#include "services/image_cache_manager.h"
#include "composition.h"
#include "services/service_dish_images.h"
#include "test_support.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <condition_variable>

using namespace gs;

namespace {

// A 4 x 3 picture: bottom-left red, bottom-right blue, the rest grey.
QByteArray cornerPicture()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
    image.setPixelColor(0, 2, QColor(0xff, 0x00, 0x00));
    image.setPixelColor(3, 2, QColor(0x00, 0x00, 0xff, 0x80));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct DishFixture : test::DesignFixture {
    DishFixture()
    {
        const QString folder = dir.filePath(QStringLiteral("images"));
        registry().registerLazySingleton<ImageCacheManager>([folder] { return std::make_shared<ImageCacheManager>(folder); });
    }
    void setBackgroundDish(const QString &value) { setGeneralDesign(QStringLiteral(R"({"background_dish": "%1"})").arg(value)); }
};

// Holds the server's answers until the test lets some through.
struct Gate {
    std::mutex mutex;
    std::condition_variable released;
    int allowed = 0;
    int waiting = 0;
    int mostWaiting = 0;

    // On a server thread: waits for a pass.
    void pass()
    {
        std::unique_lock lock(mutex);
        mostWaiting = std::max(mostWaiting, ++waiting);
        released.wait(lock, [&] { return allowed > 0; });
        --allowed;
        --waiting;
    }
    void open(int count)
    {
        {
            std::lock_guard lock(mutex);
            allowed += count;
        }
        released.notify_all();
    }
    int held()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
};

} // namespace

class TstDishImages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fetchLimitFromThePreference_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("limit");
        QTest::newRow("absent") << "" << false << 10;
        QTest::newRow("number") << "3" << true << 3;
        QTest::newRow("empty") << "" << true << 10;
        QTest::newRow("not a number") << "many" << true << 10;
        QTest::newRow("zero would stop every picture") << "0" << true << 10;
    }
    void fetchLimitFromThePreference()
    {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(int, limit);
        DishFixture f;
        if (present)
            f.storage().putString(QString::fromLatin1(kKeyConcurrentFetches), stored);
        QCOMPARE(ServiceDishImages(dishImagesLinks()).fetchLimit(), limit);
    }

    // The first fetch extracts the corner colour and announces it; a second
    // card with the same address finds the colour at once, and the cached
    // file is used without asking the host again.
    void cornerColourOnceThenAtOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("left") << "color_left" << QColor(0xff, 0x00, 0x00);
        QTest::newRow("right") << "color_right" << QColor(0x00, 0x00, 0xff, 0x80);
    }
    void cornerColourOnceThenAtOnce()
    {
        QFETCH(QString, mode);
        QFETCH(QColor, colour);
        DishFixture f;
        f.setBackgroundDish(mode);
        test::HttpTestServer server;
        std::atomic<int> hits = 0;
        std::string accept;
        server.server.Get("/dish.png", [&](const httplib::Request &req, httplib::Response &res) {
            ++hits;
            accept = req.get_header_value("Accept");
            res.set_header("Cache-Control", "max-age=3600");
            res.set_content(cornerPicture().toStdString(), "image/png");
        });
        server.start();
        const QString url = server.url(QStringLiteral("/dish.png"));
        ServiceDishImages service(dishImagesLinks(), 10);
        QStringList announced;
        auto subscription = registry().get<ToolsEventBus>().subscribe<EventDishImageLoaded>(
            [&](const EventDishImageLoaded &e) { announced << e.url; });

        QVERIFY(!service.getColor(url));
        const QByteArray bytes = gs::waitFor(service.getImageFile(url));
        QCOMPARE(bytes, cornerPicture());
        QCOMPARE(QString::fromStdString(accept), QStringLiteral("image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp"));
        QCOMPARE(announced, QStringList{url});
        QCOMPARE(service.getColor(url), std::optional<QColor>(colour));
        QVERIFY(f.logged(QStringLiteral("Кеш[false] Очередь[1] url[") + url + QLatin1Char(']')));

        // Same address again: the cache answers, no new event.
        gs::waitFor(service.getImageFile(url));
        QCOMPARE(hits.load(), 1);
        QCOMPARE(announced.size(), 1);
        QVERIFY(f.logged(QStringLiteral("Кеш[true] Очередь[1] url[") + url + QLatin1Char(']')));
        QCOMPARE(service.fetchesInProgress(), 0);

        // A new mode empties the map: the colour comes again from the file.
        f.setBackgroundDish(QStringLiteral("#ff336699"));
        QCOMPARE(service.getColor(url), std::optional<QColor>(QColor(0x33, 0x66, 0x99)));
        f.setBackgroundDish(mode);
        QVERIFY(!service.getColor(url));
        gs::waitFor(service.getImageFile(url));
        QCOMPARE(service.getColor(url), std::optional<QColor>(colour));
        subscription->unsubscribe();
    }

    // No mode: no colour, nothing decoded (bytes that are no picture pass).
    void noModeDecodesNothing()
    {
        DishFixture f;
        test::HttpTestServer server;
        server.server.Get("/dish.png", [](const httplib::Request &, httplib::Response &res) { res.set_content("not a picture", "image/png"); });
        server.start();
        ServiceDishImages service(dishImagesLinks(), 10);
        const QString url = server.url(QStringLiteral("/dish.png"));
        QCOMPARE(gs::waitFor(service.getImageFile(url)), QByteArrayLiteral("not a picture"));
        QVERIFY(!service.getColor(url));
    }

    // A missing picture (and, in a corner mode, one that cannot be decoded)
    // fails the fetch with its log line.
    void failuresAreLogged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mode");
        QTest::newRow("404") << "/missing.png" << "";
        QTest::newRow("not a picture") << "/broken.png" << "color_left";
    }
    void failuresAreLogged()
    {
        QFETCH(QString, path);
        QFETCH(QString, mode);
        DishFixture f;
        if (!mode.isEmpty())
            f.setBackgroundDish(mode);
        test::HttpTestServer server;
        server.server.Get("/broken.png", [](const httplib::Request &, httplib::Response &res) { res.set_content("garbage", "image/png"); });
        server.start();
        ServiceDishImages service(dishImagesLinks(), 10);
        const QString url = server.url(path);
        QVERIFY_THROWS_EXCEPTION(AppError, gs::waitFor(service.getImageFile(url)));
        QCOMPARE(f.levelOf(QStringLiteral("Ошибка при загрузке изображения: ") + url), std::optional(LogLevel::Error));
        QCOMPARE(service.fetchesInProgress(), 0);
        QCOMPARE(service.downloadsRunning(), 0);
    }

    // With a limit of 2, six pictures asked for at once reach the host two
    // at a time, in the order asked; every fetch ends.
    void downloadsAreBounded()
    {
        DishFixture f;
        test::HttpTestServer server;
        Gate gate;
        std::mutex orderMutex;
        QStringList order;
        server.server.Get(R"(/dish(\d)\.png)", [&](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard lock(orderMutex);
                order << QString::fromStdString(req.matches[1]);
            }
            gate.pass();
            res.set_header("Cache-Control", "no-store");
            res.set_content("bytes", "image/png");
        });
        server.server.new_task_queue = [] { return new httplib::ThreadPool(8); };
        server.start();
        ServiceDishImages service(dishImagesLinks(), 2);
        int done = 0;
        for (int i = 1; i <= 6; ++i) {
            detach([](ServiceDishImages &s, QString url, int &counter) -> QCoro::Task<void> {
                co_await s.getImageFile(url);
                ++counter;
            }(service, server.url(QStringLiteral("/dish%1.png").arg(i)), done));
        }
        QCOMPARE(service.fetchesInProgress(), 6);
        QCOMPARE(service.downloadsRunning(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(gate.held(), 2, 15000);
        for (int round = 0; round < 3; ++round) {
            gate.open(2);
            QTRY_COMPARE_WITH_TIMEOUT(done, 2 * (round + 1), 15000);
        }
        QCOMPARE(gate.mostWaiting, 2);
        std::lock_guard lock(orderMutex);
        QCOMPARE(order.size(), 6);
        // The first two asked for are the first two the host sees.
        QStringList firstTwo = order.mid(0, 2);
        firstTwo.sort();
        QCOMPARE(firstTwo, (QStringList{"1", "2"}));
        QCOMPARE(service.fetchesInProgress(), 0);
        QCOMPARE(service.downloadsRunning(), 0);
    }

    // Fetches still queued or on the wire when the service goes end instead
    // of waiting for ever.
    void queuedFetchesEndWithTheService()
    {
        DishFixture f;
        test::HttpTestServer server;
        Gate gate;
        server.server.Get("/slow.png", [&](const httplib::Request &, httplib::Response &res) {
            gate.pass();
            res.set_content("bytes", "image/png");
        });
        server.start();
        auto service = std::make_unique<ServiceDishImages>(dishImagesLinks(), 1);
        bool disposed = false;
        auto waiting = [](ServiceDishImages &s, QString url, bool &flag) -> QCoro::Task<void> {
            try {
                co_await s.getImageFile(url);
            } catch (const DisposedError &) {
                flag = true;
            }
        };
        bool first = false;
        waiting(*service, server.url(QStringLiteral("/slow.png")), first);
        waiting(*service, server.url(QStringLiteral("/slow.png")), disposed);
        service.reset();
        QVERIFY(disposed);
        QVERIFY(first);
        gate.open(1);
    }

    void elapsedText()
    {
        QCOMPARE(ServiceDishImages::elapsedText(std::chrono::microseconds(250000)), QStringLiteral("0:00:00.250000"));
        QCOMPARE(ServiceDishImages::elapsedText(std::chrono::microseconds(3723000001)), QStringLiteral("1:02:03.000001"));
    }
};

QTEST_MAIN(TstDishImages)
#include "tst_dish_images.moc"
