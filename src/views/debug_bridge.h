#pragma once

#include "debug/debug_data_model.h"
#include "figma/figma_overlay_model.h"
#include "logger/screen_logs_model.h"
#include "debug/screen_debug_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace gs {

class ServiceDialogs;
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
    // What the developer tools need from the rest of the display.
    struct Links {
        std::shared_ptr<ServiceVorlekDebug> service{};
        // The home screen's data for its bug icon; none where no home screen is.
        std::function<DebugPayload()> homePayload{};
        // The settings PIN in front of the debug settings.
        std::shared_ptr<ServiceDialogs> dialogs{};
        // What the debug settings screen's model is handed.
        ScreenDebugModel::Links settings{};
        // What the log viewer and the mock-up overlay are handed.
        ScreenLogsModel::Links logs{};
        FigmaOverlayModel::Links figma{};
        // Where sharing and copying say what they did.
        std::function<ToolsFlushbar *()> messageBar{};
    };

    explicit DebugBridge(Links links, QObject *parent = nullptr);

    static DebugBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    const ScreenDebugModel::Links &settingsLinks() const { return m_links.settings; }
    const ScreenLogsModel::Links &logsLinks() const { return m_links.logs; }
    const FigmaOverlayModel::Links &figmaLinks() const { return m_links.figma; }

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
    ToolsFlushbar *messageBar() const { return m_links.messageBar ? m_links.messageBar() : nullptr; }

    Links m_links;
    bool m_enabled = false;
};

struct DebugDataModelForeign {
    Q_GADGET
    QML_FOREIGN(gs::DebugDataModel)
    QML_NAMED_ELEMENT(DebugDataModel)
};

// The debug settings screen's model as its view declares it: linked through
// the DebugTools singleton as soon as the engine makes it, before any binding
// reads it.
class DeclaredScreenDebugModel : public ScreenDebugModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(ScreenDebugModel)

public:
    explicit DeclaredScreenDebugModel(QObject *parent = nullptr) : ScreenDebugModel({}, parent) {}

    void classBegin() override;
    void componentComplete() override {}
};

// The log viewer's model as its view declares it, linked the same way.
class DeclaredScreenLogsModel : public ScreenLogsModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(ScreenLogsModel)

public:
    explicit DeclaredScreenLogsModel(QObject *parent = nullptr) : ScreenLogsModel({}, parent) {}

    void classBegin() override;
    void componentComplete() override {}
};

// The mock-up overlay's model as the overlay and its settings panel declare
// it, linked the same way.
class DeclaredFigmaOverlayModel : public FigmaOverlayModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(FigmaOverlayModel)

public:
    explicit DeclaredFigmaOverlayModel(QObject *parent = nullptr) : FigmaOverlayModel({}, parent) {}

    void classBegin() override;
    void componentComplete() override {}
};

} // namespace gs
