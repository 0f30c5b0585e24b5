#pragma once

#include "tools/navigator.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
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
    ~NavigatorBridge() override;

    static NavigatorBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    Q_INVOKABLE void mount();
    Q_INVOKABLE void unmount();
    // `content`: a QML file of the module (text) or a Component. Returns the
    // dialog's id, which `dialogFinished` names when it closes.
    Q_INVOKABLE int openDialog(const QVariant &content, const QVariantMap &properties, const QString &routeName,
                               bool isCancelable);
    Q_INVOKABLE void finish(int id, const QVariant &result, bool byMainButton);
    // Shows an alert from QML (the render tool, service screens), logged like any other.
    Q_INVOKABLE void showAlert(const QVariantMap &alert);
    // The alert view's one log line, written when it is built.
    Q_INVOKABLE void alertCreated(const QString &title, const QVariant &message, const QString &debugMessage);

Q_SIGNALS:
    void dialogRequested(int id, const QVariant &content, const QVariantMap &properties, const QString &routeName,
                         bool isCancelable);
    void dialogFinished(int id, const QVariant &result, bool byMainButton);

private:
    static QCoro::Task<AlertOutcome> present(QPointer<NavigatorBridge> self, DialogRequest dialog);

    bool m_mounted = false;
    bool m_ending = false;
    int m_next = 1;
    // Dialogs asked for and not yet finished.
    QSet<int> m_open;
};

} // namespace gs
