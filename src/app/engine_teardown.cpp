/*
 * Deletes a QML engine, taking the root objects first if it is an application engine, and flushes
 * deferred deletions before and after. A null engine is ignored, and deleting through a cleared
 * guard does nothing.
 */
#include "engine_teardown.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlApplicationEngine>

namespace gs {

void destroyEngine(QQmlEngine *engine)
{
    if (!engine)
        return;
    if (auto *application = qobject_cast<QQmlApplicationEngine *>(engine)) {
        // Guarded: a root object may take another with it.
        QList<QPointer<QObject>> roots;
        for (QObject *object : application->rootObjects())
            roots << object;
        for (const QPointer<QObject> &root : roots)
            delete root.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete engine;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace gs
