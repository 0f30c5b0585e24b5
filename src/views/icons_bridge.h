#pragma once

#include <QColor>
#include <QObject>
#include <QQuickImageProvider>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace gs {

class ServiceDishImages;

// SVG assets drawn in one colour (source-in), as the designed icons want:
// "image://gs-tinted/<#aarrggbb>/<asset path>".
class TintedSvgProvider : public QQuickImageProvider {
public:
    TintedSvgProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

class IconsBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Icons)
    QML_SINGLETON

public:
    static IconsBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);
    // Adds the views' image providers (tinted icons, dish pictures fetched
    // through `dishes`) to an engine before it loads any view.
    static void install(QQmlEngine &engine, std::weak_ptr<ServiceDishImages> dishes);

    Q_INVOKABLE QString tinted(const QString &asset, const QColor &color) const;
};

} // namespace gs
