#pragma once

#include "debug/debug_data_model.h"
#include "logger/screen_logs_model.h"
#include "debug/screen_debug_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace gs {

class ServiceVorlekDebug;

// The developer tools for QML: whether the bug icon is shown, the payloads
// its tap opens, sharing and copying, and the way to the debug settings
// screen (behind the settings PIN).
class DebugBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DebugTools)
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    explicit DebugBridge(std::shared_ptr<ServiceVorlekDebug> service, QObject *parent = nullptr);

    static DebugBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    bool enabled() const { return m_enabled; }

    // What the bug icon of a screen shows: "home" the home screen's data,
    // "idle" the idle view's (no items); nothing for any other screen.
    Q_INVOKABLE gs::DebugPayloadRef payloadOf(const QString &screen) const;
    Q_INVOKABLE bool showsData(const QString &screen) const { return payloadOf(screen).valid(); }
    // Writes what the search leaves of the payload to "debug.txt" in the
    // documents folder and puts the file's path on the clipboard.
    Q_INVOKABLE void share(const gs::DebugPayloadRef &payload, const QString &search) const;
    Q_INVOKABLE void copy(const QString &text) const;
    // Asks for the settings PIN when the terminal has one; `settingsRequested`
    // once it was entered (the navigator then pushes the screen).
    Q_INVOKABLE void openSettings();
    // The bug icon's tap: `dataRequested` with the screen's payload when it
    // shows any (the navigator then pushes the payload viewer).
    Q_INVOKABLE void openData(const QString &screen);

Q_SIGNALS:
    void enabledChanged();
    void settingsRequested();
    void dataRequested(const gs::DebugPayloadRef &payload);

private:
    std::shared_ptr<ServiceVorlekDebug> m_service;
    bool m_enabled = false;
};

struct DebugDataModelForeign {
    Q_GADGET
    QML_FOREIGN(gs::DebugDataModel)
    QML_NAMED_ELEMENT(DebugDataModel)
};

struct ScreenDebugModelForeign {
    Q_GADGET
    QML_FOREIGN(gs::ScreenDebugModel)
    QML_NAMED_ELEMENT(ScreenDebugModel)
};

struct ScreenLogsModelForeign {
    Q_GADGET
    QML_FOREIGN(gs::ScreenLogsModel)
    QML_NAMED_ELEMENT(ScreenLogsModel)
};

} // namespace gs
