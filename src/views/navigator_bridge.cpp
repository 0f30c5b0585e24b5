/*
 * Joins coroutines that ask Navigator for a dialog to the root view that draws it. mount hands
 * Navigator its callbacks; both presenters go through present, which opens the dialog and suspends
 * its caller in m_waiting under the dialog's id. When the view calls finish, the outcome is stored
 * and the caller is resumed later from the event loop. A dialog opened by a view through
 * openDialog has no waiting entry and learns its end from dialogFinished alone. Dialogs and pages
 * draw their ids from one counter, because both are routes in the same trail.
 */
#include "navigator_bridge.h"

#include "bridge_services.h"
#include "async.h"
#include "logger/logger.h"
#include "registry.h"
#include "tools/navigator.h"

#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QUrl>
#include <vector>

namespace gs {

namespace {

constexpr auto kAlertContent = "widgets/WidgetAlert.qml";

// The alert view's properties.
QVariantMap toMap(const AlertRequest &alert)
{
    QVariantMap map{{QStringLiteral("title"), alert.title},
                    {QStringLiteral("isError"), alert.isError},
                    {QStringLiteral("debugMessage"), alert.debugMessage}};
    // An unset optional leaves its key out of the map, so the view can tell "not given" from an
    // empty text.
    if (alert.message)
        map.insert(QStringLiteral("message"), *alert.message);
    if (alert.buttonText)
        map.insert(QStringLiteral("buttonText"), *alert.buttonText);
    if (alert.secondaryButtonText)
        map.insert(QStringLiteral("secondaryButtonText"), *alert.secondaryButtonText);
    if (alert.onButtonTapResult)
        map.insert(QStringLiteral("buttonResult"), *alert.onButtonTapResult);
    return map;
}

// Nothing is returned for a missing key and for a null from QML; an empty text still counts as
// given.
std::optional<QString> optionalText(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

NavigatorBridge::~NavigatorBridge()
{
    // The callbacks go first: code resumed below may ask Navigator for another dialog, and that
    // must not reach a bridge that is being destroyed.
    unmount();
    // Whoever still waits on a dialog learns it is gone: the wait ends with
    // the disposal error, which detached roots take as a quiet end, instead
    // of an answer nobody gave.
    for (auto &[id, waiting] : m_waiting)
        waiting.outcome->viewEnded = true;
    // Resumed code may change the map, so each pass takes the first entry afresh instead of
    // keeping an iterator. resumeWaiting erases the entry before it resumes, which is what ends
    // the loop.
    while (!m_waiting.empty())
        resumeWaiting(m_waiting.begin()->first);
}

NavigatorBridge *NavigatorBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<Navigator>("Navigator", "Navigator"))
        return nullptr;
    return new NavigatorBridge(registry().getShared<Navigator>());
}

void NavigatorBridge::mount()
{
    if (m_mounted)
        return;
    // Setting the flag before the lock loses nothing: a navigator that has expired cannot come
    // back.
    m_mounted = true;
    const auto shared = m_navigator.lock();
    if (!shared)
        return;
    Navigator &navigator = *shared;
    QPointer<NavigatorBridge> self(this);
    // The captured pointer is read only before the first suspension. Captures live in the closure,
    // not in the coroutine's frame, and unmount replaces the closure while a dialog may still be
    // open. Keep any use of `self` ahead of the co_await.
    navigator.setPresenter([self](AlertRequest alert) -> QCoro::Task<AlertOutcome> {
        auto shown = present(self, DialogRequest{QString::fromLatin1(kAlertContent), toMap(alert), alert.routeName, alert.isCancelable},
                             alert.tag);
        co_return co_await shown;
    });
    navigator.setDialogPresenter([self](DialogRequest dialog) -> QCoro::Task<QVariant> {
        auto shown = present(self, std::move(dialog));
        // Callers of a plain dialog get only the result; whether the main button closed it is
        // dropped here.
        const AlertOutcome outcome = co_await shown;
        co_return outcome.result;
    });
    navigator.setBackStackClearer([self] {
        if (self)
            self->clearBackStack();
    });
    navigator.setAlertCloser([self](const QString &tag) {
        if (self)
            self->closeTagged(tag);
    });
}

// Suspends a presenter until its dialog is finished; the bridge resumes it
// from the event loop, never from inside the view's own close handler.
struct NavigatorBridge::DialogAwaiter {
    NavigatorBridge *bridge;
    int id;
    // Never ready, so the caller is suspended each time and its handle lands in the entry that
    // present has just made.
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) { bridge->m_waiting[id].handle = handle; }
    AlertOutcome await_resume() const
    {
        if (outcome->viewEnded)
            throw DisposedError(QStringLiteral("dialog view ended"));
        return outcome->outcome;
    }
    // Shared with the entry in m_waiting: resumeWaiting erases that entry before await_resume
    // runs, and the outcome has to outlive it.
    std::shared_ptr<Ending> outcome = std::make_shared<Ending>();
};

// The parameters are taken by value because the coroutine's frame must own them while the dialog
// is open. A bridge already gone gives a default outcome without showing anything.
QCoro::Task<AlertOutcome> NavigatorBridge::present(QPointer<NavigatorBridge> self, DialogRequest dialog, QString tag)
{
    if (!self)
        co_return AlertOutcome{};
    const int id = self->openDialog(dialog.content, dialog.properties, dialog.routeName, dialog.isCancelable);
    if (!tag.isEmpty())
        self->m_tags[id] = tag;
    DialogAwaiter awaiter{self.data(), id};
    self->m_waiting[id].outcome = awaiter.outcome;
    co_return co_await awaiter;
}

void NavigatorBridge::resumeWaiting(int id)
{
    // Two finish calls for one id before the event loop runs queue two resumptions; the second
    // finds no entry and does nothing.
    const auto it = m_waiting.find(id);
    if (it == m_waiting.end() || !it->second.handle)
        return;
    const std::coroutine_handle<> handle = it->second.handle;
    // Erased before resuming, since the resumed code may open dialogs or destroy the bridge. This
    // method touches no member after resume().
    m_waiting.erase(it);
    handle.resume();
}

int NavigatorBridge::openDialog(const QVariant &content, const QVariantMap &properties, const QString &routeName,
                                bool isCancelable)
{
    const int id = m_next++;
    // The route is reported before the signal, so a view that finishes the dialog while handling
    // the signal closes a route that is already open.
    if (const auto navigator = m_navigator.lock())
        navigator->routeOpened(id, routeName);
    Q_EMIT dialogRequested(id, content, properties, routeName, isCancelable);
    return id;
}

int NavigatorBridge::pageOpened(const QVariant &page)
{
    const int key = m_next++;
    // A page comes as the address of its file or as a component (which may know its file).
    QUrl url = page.toUrl();
    if (const auto *component = qobject_cast<QQmlComponent *>(page.value<QObject *>()))
        url = component->url();
    // A file "pages/PageInfo.qml" is named "PageInfo"; a component without a file has an empty
    // address and is named "page".
    const QString name = QFileInfo(url.path()).completeBaseName();
    if (const auto navigator = m_navigator.lock())
        navigator->routeOpened(key, name.isEmpty() ? QStringLiteral("page") : name);
    return key;
}

void NavigatorBridge::pageClosed(int key)
{
    if (const auto navigator = m_navigator.lock())
        navigator->routeClosed(key);
}

void NavigatorBridge::unmount()
{
    if (!m_mounted)
        return;
    // Only the callbacks are withdrawn. Dialogs already open keep their waiting entries and can
    // still be finished.
    m_mounted = false;
    if (const auto navigator = m_navigator.lock()) {
        navigator->setPresenter({});
        navigator->setDialogPresenter({});
        navigator->setBackStackClearer({});
        navigator->setAlertCloser({});
    }
}

void NavigatorBridge::finish(int id, const QVariant &result, bool byMainButton)
{
    m_tags.erase(id);
    if (const auto navigator = m_navigator.lock())
        navigator->routeClosed(id);
    const auto it = m_waiting.find(id);
    if (it != m_waiting.end()) {
        it->second.outcome->outcome = AlertOutcome{result, byMainButton};
        // Queued with the bridge as context: the call is dropped if the bridge is destroyed first,
        // and the destructor then resumes the waiter itself.
        QMetaObject::invokeMethod(this, [this, id] { resumeWaiting(id); }, Qt::QueuedConnection);
    }
    Q_EMIT dialogFinished(id, result, byMainButton);
}

void NavigatorBridge::closeTagged(const QString &tag)
{
    // The ids are collected first because a handler of closeRequested may call finish, which
    // erases from m_tags and would break the iteration. Several alerts may share a tag, and each
    // is asked to close.
    std::vector<int> ids;
    for (const auto &[id, t] : m_tags)
        if (t == tag)
            ids.push_back(id);
    for (const int id : ids)
        Q_EMIT closeRequested(id);
}

void NavigatorBridge::clearBackStack()
{
    Q_EMIT backStackClearRequested();
}

void NavigatorBridge::alertCreated(const QString &title, const QVariant &message, const QString &debugMessage)
{
    const QString messageText = message.isValid() && !message.isNull() ? message.toString() : QStringLiteral("null");
    logger().e(QStringLiteral("WidgetAlert: Создано окно ошибки. title[") + (title.isEmpty() ? QStringLiteral("null") : title)
               + QStringLiteral("] message[") + messageText + QStringLiteral("] debugMessage[") + debugMessage + QLatin1Char(']'));
}

void NavigatorBridge::showAlert(const QVariantMap &map)
{
    AlertRequest alert;
    alert.title = map.value(QStringLiteral("title")).toString();
    alert.message = optionalText(map, QStringLiteral("message"));
    alert.buttonText = optionalText(map, QStringLiteral("buttonText"));
    alert.secondaryButtonText = optionalText(map, QStringLiteral("secondaryButtonText"));
    alert.onButtonTapResult = optionalText(map, QStringLiteral("onButtonTapResult"));
    alert.isError = map.value(QStringLiteral("isError")).toBool();
    alert.debugMessage = map.value(QStringLiteral("debugMessage")).toString();
    // An alert can be dismissed unless the map says otherwise, while a missing isError reads as
    // false.
    alert.isCancelable = map.value(QStringLiteral("isCancelable"), true).toBool();
    if (const auto navigator = m_navigator.lock())
        navigator->showAlertDetached(std::move(alert));
}

} // namespace gs
