#pragma once

#include "tools/tools_event_bus.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace gs {

class ServiceDisplayScale;
class ServiceVorlekDesign;

// The active design for QML: preset, theme, palette colours and text styles
// by their JSON keys. Bind to the map properties (Design.colors.basic_3,
// Design.fonts.small) so that bindings follow design and scale changes; the
// methods answer the same for one-off use.
class DesignBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Design)
    QML_SINGLETON
    Q_PROPERTY(QString preset READ preset NOTIFY changed)
    Q_PROPERTY(QString theme READ theme NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(bool isLight READ isLight NOTIFY changed)
    Q_PROPERTY(bool isBasic READ isBasic NOTIFY changed)
    Q_PROPERTY(bool isClassic READ isClassic NOTIFY changed)
    Q_PROPERTY(bool isModern READ isModern NOTIFY changed)
    Q_PROPERTY(bool caps READ caps NOTIFY changed)
    Q_PROPERTY(double dividerSize READ dividerSize NOTIFY changed)
    Q_PROPERTY(QVariantMap colors READ colors NOTIFY changed)
    Q_PROPERTY(QVariantMap textStyles READ textStyles NOTIFY changed)
    Q_PROPERTY(QVariantMap fonts READ fonts NOTIFY changed)
    Q_PROPERTY(double buttonBorderRadius READ buttonBorderRadius NOTIFY changed)
    Q_PROPERTY(QVariant buttonPrimaryTextColor READ buttonPrimaryTextColor NOTIFY changed)
    Q_PROPERTY(QVariantMap preloader READ preloader NOTIFY changed)
    Q_PROPERTY(QColor progressBackdrop READ progressBackdrop NOTIFY changed)
    Q_PROPERTY(QColor dialogBackdrop READ dialogBackdrop NOTIFY changed)
    Q_PROPERTY(QColor dialogPanel READ dialogPanel NOTIFY changed)

public:
    DesignBridge(std::shared_ptr<ServiceVorlekDesign> design, std::shared_ptr<ServiceDisplayScale> scale,
                 QObject *parent = nullptr);
    ~DesignBridge() override;

    // The registry's ServiceVorlekDesign behind a bridge owned by the engine.
    static DesignBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    // "basic", "classic" or "modern": the preset the views draw.
    QString preset() const;
    QString theme() const;
    bool isDark() const;
    bool isLight() const;
    // Exact preset matches (all false when the preset is missing).
    bool isBasic() const;
    bool isClassic() const;
    bool isModern() const;
    // Titles, buttons and labels are upper-cased.
    bool caps() const;
    double dividerSize() const;
    QVariantMap colors() const;
    QVariantMap textStyles() const;
    QVariantMap fonts() const;
    // The brand's "button_border_radius", else 4 in basic and 0 otherwise.
    double buttonBorderRadius() const;
    // The brand's "button_primary_text_color", or undefined.
    QVariant buttonPrimaryTextColor() const;
    // What the progress indicator shows: {kind: "dots" | "image" | "svg" |
    // "none", source}, from the brand's "preloader_file".
    QVariantMap preloader() const;
    // The brand's preloader tone, else the preset's backdrop.
    QColor progressBackdrop() const;
    // Behind every service dialog: the preset's backdrop colour and alpha.
    QColor dialogBackdrop() const;
    // The fill of a dialog's panel, which its texts stand on.
    QColor dialogPanel() const;

    // Transparent for a key the active preset does not have.
    Q_INVOKABLE QColor color(const QString &key) const;
    // Empty for an unknown key; `colorKey` adds that palette colour as "color".
    Q_INVOKABLE QVariantMap textStyle(const QString &key, const QString &colorKey = {}) const;
    Q_INVOKABLE QFont font(const QString &key) const;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<ServiceVorlekDesign> m_design;
    std::shared_ptr<ServiceDisplayScale> m_scale;
    ScopedSubscription m_subscription;
    quint64 m_scaleListener = 0;
};

} // namespace gs
