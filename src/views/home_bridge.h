#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;
#include <QQuickWindow>

namespace gs {

class ScreenHomeModel;

// The home screen's model for QML. `firstShown` takes the window so that the
// display is brought into service only after the first frame is on screen.
class HomeBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Home)
    QML_SINGLETON
    Q_PROPERTY(bool serviceControls READ serviceControls NOTIFY serviceControlsChanged)

public:
    explicit HomeBridge(std::shared_ptr<ScreenHomeModel> model, QObject *parent = nullptr);
    ~HomeBridge() override;

    static HomeBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    bool serviceControls() const;

    Q_INVOKABLE void firstShown(QQuickWindow *window);
    Q_INVOKABLE void checkConfig();
    Q_INVOKABLE void onDoubleTap();

Q_SIGNALS:
    void changed();
    void serviceControlsChanged();

private:
    std::shared_ptr<ScreenHomeModel> m_model;
};

} // namespace gs
