#include "walkthrough_recorder.h"

#include "home/carousel_paging.h"
#include "logger/logger.h"
#include "models/events.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>

namespace gs {

namespace {

// The visible item of that name, if any.
QQuickItem *visibleItem(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = itemNamed(window->contentItem(), name);
    if (!item) {
        // Dialogs are the window's children, beside its content item.
        for (QQuickItem *child : window->findChildren<QQuickItem *>(name))
            if (child->isVisible())
                return child;
        return nullptr;
    }
    return item->isVisible() ? item : nullptr;
}

} // namespace

WalkthroughRecorder::WalkthroughRecorder(QString folder) : m_folder(std::move(folder))
{
    m_driver.install();
    CarouselPaging::holdStill(true);
}

WalkthroughRecorder::~WalkthroughRecorder()
{
    stop();
    CarouselPaging::holdStill(false);
    m_driver.uninstall();
}

void WalkthroughRecorder::start(QQuickWindow *window, ToolsEventBus &bus, bool contextShown)
{
    m_window = window;
    if (!QDir().mkpath(m_folder))
        logE(QStringLiteral("cannot create the folder ") + m_folder);
    m_contextSubscription =
        ScopedSubscription(bus.subscribe<EventAppContextChanged>([this](const EventAppContextChanged &) { schedule(); }));
    m_freshnessSubscription =
        ScopedSubscription(bus.subscribe<EventLiveFreshnessChanged>([this](const EventLiveFreshnessChanged &) { schedule(); }));
    if (contextShown)
        schedule();
    logI(QStringLiteral("recording every step into ") + m_folder);
}

void WalkthroughRecorder::stop()
{
    m_contextSubscription.reset();
    m_freshnessSubscription.reset();
}

// The screen rebuilds in the same event as the context arrives: the picture
// is taken in a later one.
void WalkthroughRecorder::schedule()
{
    if (m_pending++ == 0 && !m_recording)
        QMetaObject::invokeMethod(this, &WalkthroughRecorder::recordPending, Qt::QueuedConnection);
}

void WalkthroughRecorder::recordPending()
{
    // Settling runs events, among them the next context: it waits its turn.
    if (m_recording)
        return;
    m_recording = true;
    while (m_pending > 0 && m_window) {
        --m_pending;
        // Pictures first: one that arrives after its fade-in ran would be
        // caught half drawn.
        for (int round = 0; round < kSettleRounds && m_window; ++round) {
            waitForPictures(m_window);
            // Lay the scene out as a frame would: positioners settle their
            // sizes only then, and what follows a size (the order list kept
            // at its newest line) must run before the picture, not during it.
            m_window->grabWindow();
            m_driver.settle(kSettleSteps);
            if (!picturesLoading(m_window))
                break;
        }
        if (!m_window)
            break;
        if (!writeStep(m_recorded + 1))
            break;
        ++m_recorded;
    }
    m_pending = 0;
    m_recording = false;
}

bool WalkthroughRecorder::writeStep(int number)
{
    const QString base = QDir(m_folder).filePath(QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')));
    const QImage image = m_window->grabWindow();
    QSaveFile picture(base + QStringLiteral(".png"));
    QSaveFile description(base + QStringLiteral(".json"));
    const bool written = !image.isNull() && picture.open(QIODevice::WriteOnly) && image.save(&picture, "PNG") && picture.commit()
                         && description.open(QIODevice::WriteOnly)
                         && description.write(QJsonDocument(describe(m_window)).toJson()) > 0 && description.commit();
    if (!written) {
        logE(QStringLiteral("cannot write the step picture ") + base + QStringLiteral(".png"));
        return false;
    }
    logI(QStringLiteral("step picture written: ") + base + QStringLiteral(".png"));
    return true;
}

QString WalkthroughRecorder::modeOf(QQuickWindow *window)
{
    if (visibleItem(window, QStringLiteral("dialogPayment")))
        return QStringLiteral("payment");
    if (visibleItem(window, QStringLiteral("widgetIdle")))
        return QStringLiteral("idle");
    if (visibleItem(window, QStringLiteral("homeScaffold")))
        return QStringLiteral("order");
    return QStringLiteral("none");
}

QJsonObject WalkthroughRecorder::describe(QQuickWindow *window)
{
    QJsonObject texts;
    QJsonObject frames;
    for (const char *name : {"orderTitle", "summaryTotal", "summaryPoints", "clientName", "clientPointsTotal", "anonymGreeting",
                             "paymentTitle", "paymentPointsNumber", "paymentPointsWord", "orderStaleCue"}) {
        if (QQuickItem *item = visibleItem(window, QString::fromLatin1(name))) {
            texts.insert(QString::fromLatin1(name), item->property("text").toString());
            const QRect frame = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
            frames.insert(QString::fromLatin1(name), QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()});
        }
    }
    if (QQuickItem *lines = visibleItem(window, QStringLiteral("orderLines")))
        texts.insert(QStringLiteral("orderLines"), lines->property("count").toInt());
    // Settled before a step is written: the cue has faded all the way in or out.
    const bool stale = visibleItem(window, QStringLiteral("orderStaleCue")) != nullptr;
    return QJsonObject{{QStringLiteral("mode"), modeOf(window)},
                       {QStringLiteral("stale"), stale},
                       {QStringLiteral("texts"), texts},
                       {QStringLiteral("frames"), frames}};
}

} // namespace gs
