#pragma once

#include "tools/tools_event_bus.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace gs {

// The display's texts for QML, by text key. Bind to the map properties
// (Tr.texts.orderTitle, Tr.capsTexts.orderTitle) so that bindings follow a
// new build configuration or design; the methods answer the same.
class TrBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QVariantMap capsTexts READ capsTexts NOTIFY changed)

public:
    explicit TrBridge(QObject *parent = nullptr);

    static TrBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    QVariantMap texts() const;
    QVariantMap capsTexts() const;

    // The text of a key; the key itself when it is not a text key.
    Q_INVOKABLE QString text(const QString &key) const;
    // The text, upper-cased unless the design's `caps` is off.
    Q_INVOKABLE QString caps(const QString &key) const;
    // Any text (a client name, a caller's button text) by the same rule.
    Q_INVOKABLE QString upperIfDefault(const QString &text) const;
    // The key's text with each "%s" filled by the next value.
    Q_INVOKABLE QString format(const QString &key, const QStringList &values) const;
    Q_INVOKABLE QString pluralBonus(qint64 count) const;
    Q_INVOKABLE QString plural(double count, const QString &zero, const QString &one, const QString &two,
                               const QString &few, const QString &many, const QString &other) const;

Q_SIGNALS:
    void changed();

private:
    ScopedSubscription m_subscription;
};

} // namespace gs
