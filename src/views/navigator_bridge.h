#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace gs {

// The root view's side of the Navigator service: services ask for an alert,
// the root view shows it (`alertRequested`) and reports how it was closed
// (`finish`), which completes the service's await. The root view mounts it
// once it can show dialogs; until then alerts are only logged.
class NavigatorBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON

public:
    ~NavigatorBridge() override;

    static NavigatorBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    Q_INVOKABLE void mount();
    Q_INVOKABLE void unmount();
    Q_INVOKABLE void finish(int id, const QVariant &result, bool byMainButton);
    // Shows an alert from QML (the render tool, service screens), logged like any other.
    Q_INVOKABLE void showAlert(const QVariantMap &alert);
    // The alert view's one log line, written when it is built.
    Q_INVOKABLE void alertCreated(const QString &title, const QVariant &message, const QString &debugMessage);

Q_SIGNALS:
    void alertRequested(int id, const QVariantMap &alert);
    void alertFinished(int id, const QVariant &result, bool byMainButton);

private:
    bool m_mounted = false;
    int m_next = 1;
};

} // namespace gs
