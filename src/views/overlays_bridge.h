#pragma once

#include "design_looks.h"

#include <QColor>
#include <memory>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace gs {

class ToolsFlushbar;
class ToolsProgressIndicator;

// The progress overlay and the notification line for the root view: the
// state lives in the support services, QML draws it.
class OverlaysBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Overlays)
    QML_SINGLETON
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY progressChanged)
    Q_PROPERTY(bool progressCancelable READ progressCancelable NOTIFY progressChanged)
    // The notification line's text: 16 px, line height 1.5, whatever the
    // design; white, or black where white does not read on the line's colour.
    Q_PROPERTY(gs::TextLook notificationText READ notificationText NOTIFY notificationTextChanged)

public:
    OverlaysBridge(std::shared_ptr<ToolsProgressIndicator> indicator, std::shared_ptr<ToolsFlushbar> bar);

    static OverlaysBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    bool progressVisible() const;
    bool progressCancelable() const;
    TextLook notificationText() const { return m_notificationText; }
    // White where it reads at 4.5:1 on `bar`, else whichever of white and
    // black reads better (white on the message green is 2.1:1).
    static QColor notificationInk(const QColor &bar);

    // The back action while the overlay is up.
    Q_INVOKABLE void progressBack();
    // Adds an entry (the render tool and service screens); returns its key.
    Q_INVOKABLE QString showProgress(bool isCancelable);
    Q_INVOKABLE void hideProgress(const QString &key);

Q_SIGNALS:
    void progressChanged();
    void notificationTextChanged();
    void flushbar(const QString &text, const QColor &color, int durationMs);

private:
    ToolsProgressIndicator &progress() const { return *m_progress; }

    std::shared_ptr<ToolsProgressIndicator> m_progress;
    std::shared_ptr<ToolsFlushbar> m_flushbar;
    TextLook m_notificationText;
};

} // namespace gs
