// An engine ended while one of its pictures is still loading. Qt 6.4's
// picture reader, deleted with a load running, cancels the request and frees
// it later without telling the picture that still points at it; an item that
// lets go of its picture after that writes into freed memory. That write is
// made inside Qt, which the address sanitizer does not see; so the rows check
// the order that rules it out (every item gone while its engine lives), in
// any build, and memcheck.engine_teardown runs them under memcheck as well.

#include "engine_teardown.h"
#include "views/dish_image_provider.h"

#include <QAtomicInt>
#include <QQmlApplicationEngine>
#include <QQuickAsyncImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

QAtomicInt g_requested;

// A picture that comes only when it is cancelled.
class PendingResponse : public QQuickImageResponse {
public:
    QQuickTextureFactory *textureFactory() const override { return nullptr; }
    QString errorString() const override { return QStringLiteral("cancelled"); }
    void cancel() override { Q_EMIT finished(); }
};

class PendingProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse *requestImageResponse(const QString &, const QSize &) override
    {
        g_requested.fetchAndAddOrdered(1);
        return new PendingResponse;
    }
};

// Views' delegates are found through the item tree, not the object tree.
QQuickItem *pictureIn(QQuickItem *item)
{
    if (item->objectName() == QLatin1String("picture"))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = pictureIn(child))
            return found;
    return nullptr;
}

} // namespace

class EngineTeardownTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endsWithPicturesLoading_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("deletedLater");
        // The dish pictures come through an asynchronous provider; promotions over the network.
        // Delegates of a view and items made by a loader are deleted later,
        // not with the window.
        const QString dish = QStringLiteral("image://pending/dish");
        const QString promo = QStringLiteral("http://127.0.0.1:%1/promo.png");
        const QString inLoader = QStringLiteral("Loader { sourceComponent: Component { %1 } }");
        const QString inRepeater = QStringLiteral("Repeater { model: 2; %1 }");
        const QString inList = QStringLiteral("ListView { width: 64; height: 64; model: 2; delegate: %1 }");
        QTest::newRow("provider") << dish << QStringLiteral("%1") << false;
        QTest::newRow("provider, in a loader") << dish << inLoader << false;
        QTest::newRow("provider, in a repeater") << dish << inRepeater << false;
        QTest::newRow("network") << promo << QStringLiteral("%1") << false;
        QTest::newRow("network, in a loader") << promo << inLoader << false;
        QTest::newRow("network, in a repeater") << promo << inRepeater << false;
        QTest::newRow("network, in a list view") << promo << inList << false;
        // Released by its view or closed by destroy() just before the end:
        // out of the window, its deletion still waiting. An ending that let
        // the engine and its reader go first had this picture write into the
        // request the reader had freed (what aborted gallery runs).
        QTest::newRow("provider, deleted later") << dish << QStringLiteral("%1") << true;
        QTest::newRow("network, deleted later") << promo << QStringLiteral("%1") << true;
    }

    void endsWithPicturesLoading()
    {
        QFETCH(QString, source);
        QFETCH(QString, holder);
        QFETCH(bool, deletedLater);

        // A host that takes the request and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held << socket;
        });
        if (source.contains(QLatin1String("%1")))
            source = source.arg(silent.serverPort());

        g_requested = 0;
        auto *engine = new QQmlApplicationEngine;
        engine->addImageProvider(QStringLiteral("pending"), new PendingProvider);
        const QString picture = QStringLiteral("Image { objectName: \"picture\"; source: \"%1\" }").arg(source);
        const QString body = holder.arg(picture);
        engine->loadData(QStringLiteral("import QtQuick\nWindow { width: 64; height: 64; visible: true\n%1\n}").arg(body).toUtf8());
        QCOMPARE(engine->rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        QVERIFY(window);

        // Ended once the load is under way on the reader's side.
        if (source.startsWith(QLatin1String("image:")))
            QTRY_VERIFY(g_requested.loadAcquire() > 0);
        else
            QTRY_VERIFY(!held.isEmpty());
        QQuickItem *item = pictureIn(window->contentItem());
        QVERIFY(item);
        QCOMPARE(item->property("status").toInt(), 2); // Image.Loading
        // Every item goes while its engine, and the engine's picture reader, still live.
        QPointer<QQmlApplicationEngine> alive(engine);
        bool endedBeforeEngine = false;
        connect(item, &QObject::destroyed, this, [&] { endedBeforeEngine = !alive.isNull(); });
        if (deletedLater) {
            QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
            item->setParentItem(nullptr);
            item->setParent(nullptr);
            item->deleteLater();
        }

        QPointer<QQuickWindow> gone(window);
        gs::destroyEngine(engine);
        QVERIFY(gone.isNull());
        QVERIFY(endedBeforeEngine);
        // What the reader left to finish later finishes here, with nothing pointing at it.
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        qDeleteAll(held);
    }

    // A dish picture the reader cancels finishes at once, once: the reader
    // deletes only finished responses, and one ended with its engine never
    // hears of a later finish (left running, the response leaked).
    void dishPictureCancelledFinishes()
    {
        gs::DishImageProvider provider({});
        QQuickImageResponse *response = provider.requestImageResponse(QStringLiteral("http%3A%2F%2F127.0.0.1%3A9%2Fdish.png"), QSize(64, 64));
        QSignalSpy finished(response, &QQuickImageResponse::finished);
        response->cancel();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!response->errorString().isEmpty());
        response->cancel();
        QCOMPARE(finished.count(), 1);
        delete response;
    }
};

QTEST_MAIN(EngineTeardownTest)
#include "tst_engine_teardown.moc"
