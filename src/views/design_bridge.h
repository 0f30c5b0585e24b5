#pragma once

#include "design_looks.h"
#include "tools/tools_event_bus.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace gs {

class ServiceDisplayScale;
class ServiceVorlekDesign;

// The active design for QML. Everything here is decided in C++ each time the
// design or the display scale changes (DesignLooks::decide) and read through
// notifying properties, so bindings follow a preset, theme, language or
// brand change: the palette and text styles by their JSON keys
// (Design.colors.basic_3, Design.styles.medium) and what each designed
// control draws (Design.button.fill, Design.alert.titleStyle). Views never
// branch on the preset themselves.
class DesignBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Design)
    QML_SINGLETON
    Q_PROPERTY(QString preset READ preset NOTIFY changed)
    Q_PROPERTY(QString theme READ theme NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(bool caps READ caps NOTIFY changed)
    Q_PROPERTY(QVariantMap colors READ colors NOTIFY changed)
    Q_PROPERTY(QVariantMap styles READ styles NOTIFY changed)
    Q_PROPERTY(QVariantMap preloader READ preloader NOTIFY changed)
    Q_PROPERTY(gs::ButtonLook button READ button NOTIFY changed)
    Q_PROPERTY(gs::DialogLook dialog READ dialog NOTIFY changed)
    Q_PROPERTY(gs::AlertLook alert READ alert NOTIFY changed)
    Q_PROPERTY(gs::FieldLook field READ field NOTIFY changed)
    Q_PROPERTY(gs::ControlsLook controls READ controls NOTIFY changed)
    Q_PROPERTY(gs::ServiceLook service READ service NOTIFY changed)
    Q_PROPERTY(gs::DebugOverlayLook debugOverlay READ debugOverlay NOTIFY changed)

public:
    // A new design is announced on `bus` (none: the looks follow the scale only).
    DesignBridge(std::shared_ptr<ServiceVorlekDesign> design, std::shared_ptr<ServiceDisplayScale> scale, ToolsEventBus *bus,
                 DesignLooks::PackagedLink packaged, QObject *parent = nullptr);
    ~DesignBridge() override;

    // The registry's ServiceVorlekDesign behind a bridge owned by the engine;
    // null (the view fails to load) when start-up did not register it.
    static DesignBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    // "basic", "classic" or "modern": the preset the views draw.
    QString preset() const { return m_looks.preset; }
    QString theme() const { return m_looks.theme; }
    bool isDark() const { return m_looks.isDark; }
    // Titles, buttons and labels are upper-cased.
    bool caps() const { return m_looks.caps; }
    QVariantMap colors() const { return m_looks.colors; }
    // Text styles by key, without colour.
    QVariantMap styles() const { return m_looks.styles; }
    // What the progress indicator shows: {kind: "dots" | "image" | "svg" |
    // "none", source}, from the brand's "preloader_file".
    QVariantMap preloader() const { return m_looks.preloader; }
    ButtonLook button() const { return m_looks.button; }
    DialogLook dialog() const { return m_looks.dialog; }
    AlertLook alert() const { return m_looks.alert; }
    FieldLook field() const { return m_looks.field; }
    ControlsLook controls() const { return m_looks.controls; }
    ServiceLook service() const { return m_looks.service; }
    DebugOverlayLook debugOverlay() const { return m_looks.debugOverlay; }

    // Dark icons beside `color` (a status bar's, a screen's background).
    Q_INVOKABLE bool wantsDarkIcons(const QColor &color) const;
    // The distance between baselines for `text` in `look` at `width`: the
    // designed one unless glyphs of two lines would touch (gs::inkLineHeight).
    // `look` shrunk, size, line height and spacing alike, just enough for
    // the widest word of `text` to fit `width` (itself when it fits).
    Q_INVOKABLE gs::TextLook withWordsWithin(const gs::TextLook &look, const QString &text, double width) const;
    // `look` shrunk alike just enough for the whole of `text` on one line to
    // fit `width` (itself when it fits): an amount that may be any length.
    Q_INVOKABLE gs::TextLook withLineWithin(const gs::TextLook &look, const QString &text, double width) const;
    // Whether `text` in `look` fits `width` on one line as it is.
    Q_INVOKABLE bool fitsLine(const gs::TextLook &look, const QString &text, double width) const;
    Q_INVOKABLE double inkLineHeight(const gs::TextLook &look, const QString &text, double width, int wrapMode,
                                     int alignment) const;

Q_SIGNALS:
    void changed();

private:
    void decide();

    std::shared_ptr<ServiceVorlekDesign> m_design;
    std::shared_ptr<ServiceDisplayScale> m_scale;
    DesignLooks::PackagedLink m_packaged;
    ScopedSubscription m_subscription;
    quint64 m_scaleListener = 0;
    DesignLooks m_looks;
};

} // namespace gs
