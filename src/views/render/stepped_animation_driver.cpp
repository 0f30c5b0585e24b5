#include "stepped_animation_driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

namespace gs {

namespace {

bool anyPictureLoading(QQuickItem *item)
{
    // Image.Loading, and the round pictures' status that mirrors it.
    const QVariant status = item->property("status");
    if (status.isValid() && status.toInt() == 2 && item->property("source").isValid())
        return true;
    for (QQuickItem *child : item->childItems())
        if (anyPictureLoading(child))
            return true;
    return false;
}

} // namespace

void SteppedAnimationDriver::processEvents()
{
    QCoreApplication::processEvents();
}

bool picturesLoading(QQuickWindow *window)
{
    return anyPictureLoading(window->contentItem());
}

void waitForPictures(QQuickWindow *window)
{
    // Done once a pass of events starts no load: the events themselves
    // start loads (a failed picture's stand-in), and a wait that ended with
    // a pass of events would leave those running into the picture and into
    // the engine's end.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!picturesLoading(window) || timer.elapsed() >= 5000)
            return;
        QThread::msleep(5);
    }
}

QQuickItem *itemNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    return nullptr;
}

QStringList truncatedTexts(QQuickItem *item)
{
    QStringList out;
    if (!item->isVisible() || item->opacity() <= 0)
        return out;
    if (item->property("truncated").toBool()) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            out << text;
    }
    for (QQuickItem *child : item->childItems())
        out << truncatedTexts(child);
    return out;
}

} // namespace gs
