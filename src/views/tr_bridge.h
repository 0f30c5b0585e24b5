#pragma once

#include "tools/tools_event_bus.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace gs {

// The display's texts for QML, by text key: Tr.texts.alertAccept, and
// Tr.capsTexts.alertAccept upper-cased unless the design's `caps` is off.
// Only properties: a binding on a method call would keep an old text after a
// new build configuration or design. Texts that views build from data come
// ready from their view models.
class TrBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QVariantMap capsTexts READ capsTexts NOTIFY changed)

public:
    // A new build configuration or design is announced on `bus` (none: the
    // texts never change).
    explicit TrBridge(ToolsEventBus *bus, QObject *parent = nullptr);

    static TrBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    QVariantMap texts() const;
    QVariantMap capsTexts() const;

Q_SIGNALS:
    void changed();

private:
    ScopedSubscription m_subscription;
};

} // namespace gs
