#pragma once

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace gs {

class ServiceDisplayScale;

// The display scale for QML: multiply design units by `w`, `h` or `f`
// (width: 200 * Scale.w). The root window hands itself to `watch`, and the
// scale is measured again whenever the window's size or screen changes.
class ScaleBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Scale)
    QML_SINGLETON
    Q_PROPERTY(double w READ w NOTIFY changed)
    Q_PROPERTY(double h READ h NOTIFY changed)
    Q_PROPERTY(double f READ f NOTIFY changed)
    Q_PROPERTY(bool isWideScreen READ isWideScreen NOTIFY changed)

public:
    explicit ScaleBridge(std::shared_ptr<ServiceDisplayScale> service, QObject *parent = nullptr);
    ~ScaleBridge() override;

    // The registry's ServiceDisplayScale behind a bridge owned by the engine.
    static ScaleBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    double w() const;
    double h() const;
    double f() const;
    bool isWideScreen() const;

    Q_INVOKABLE void watch(QWindow *window);

Q_SIGNALS:
    void changed();

private:
    void scheduleMeasure();
    void measure();

    std::shared_ptr<ServiceDisplayScale> m_service;
    quint64 m_listenerId = 0;
    QPointer<QWindow> m_window;
    bool m_measurePending = false;
    QMetaObject::Connection m_connections[3];
};

} // namespace gs
