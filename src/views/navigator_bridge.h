#pragma once

#include "tools/navigator.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <coroutine>
#include <map>
#include <memory>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace gs {

// The root view's side of the Navigator service. Every modal dialog, an
// alert or any other view, is asked for with `dialogRequested`; the root
// view shows it in the dialog frame and reports how it was closed
// (`finish`), which completes the await of whoever asked: a service through
// Navigator, a view through `openDialog` (ToolsNavigator.showDialog). The
// root view mounts the bridge once it can show dialogs; until then alerts
// and dialogs are only logged.
class NavigatorBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON

public:
    // Works for `navigator` while it lives; the views' singleton is made with
    // the application's one.
    explicit NavigatorBridge(std::weak_ptr<Navigator> navigator) : m_navigator(std::move(navigator)) {}
    ~NavigatorBridge() override;

    static NavigatorBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    Q_INVOKABLE void mount();
    Q_INVOKABLE void unmount();
    // `content`: a QML file of the module (text) or a Component. Returns the
    // dialog's id, which `dialogFinished` names when it closes.
    Q_INVOKABLE int openDialog(const QVariant &content, const QVariantMap &properties, const QString &routeName,
                               bool isCancelable);
    Q_INVOKABLE void finish(int id, const QVariant &result, bool byMainButton);
    // A page pushed over the home screen (named after its file), and popped
    // again by the key this answers: the route trail of the error reports.
    Q_INVOKABLE int pageOpened(const QVariant &page);
    Q_INVOKABLE void pageClosed(int key);
    // Every dialog closes with no result and every page above the home
    // screen is popped (the root view's dialog layer and page navigation).
    Q_INVOKABLE void clearBackStack();
    // Shows an alert from QML (the render tool, service screens), logged like any other.
    Q_INVOKABLE void showAlert(const QVariantMap &alert);
    // The alert view's one log line, written when it is built.
    Q_INVOKABLE void alertCreated(const QString &title, const QVariant &message, const QString &debugMessage);

Q_SIGNALS:
    void dialogRequested(int id, const QVariant &content, const QVariantMap &properties, const QString &routeName,
                         bool isCancelable);
    void dialogFinished(int id, const QVariant &result, bool byMainButton);
    void backStackClearRequested();
    // The dialog `id` is to close with no result (as if dismissed).
    void closeRequested(int id);

private:
    struct DialogAwaiter;
    // How a dialog's wait ends: its outcome, or the root view going first.
    struct Ending {
        AlertOutcome outcome;
        bool viewEnded = false;
    };
    struct Waiting {
        std::coroutine_handle<> handle;
        std::shared_ptr<Ending> outcome;
    };

    static QCoro::Task<AlertOutcome> present(QPointer<NavigatorBridge> self, DialogRequest dialog, QString tag = {});
    void closeTagged(const QString &tag);
    void resumeWaiting(int id);

    std::weak_ptr<Navigator> m_navigator;
    std::map<int, Waiting> m_waiting;
    // The tag of each open alert shown with one.
    std::map<int, QString> m_tags;
    bool m_mounted = false;
    int m_next = 1;
};

} // namespace gs
