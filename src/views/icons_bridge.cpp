/*
 * Draws SVG assets in a single colour for QML. `tinted` packs colour and asset into an image URL,
 * Qt Quick hands the part after the provider's name to `requestImage`, and that unpacks it and
 * paints the picture. The two must agree on the format, and `install` must have run on the engine
 * before such a URL is loaded.
 */
#include "icons_bridge.h"

#include "dish_image_provider.h"

#include <QFile>
#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>
#include <QUrl>

namespace gs {

namespace {
const QString kProvider = QStringLiteral("gs-tinted");

// Assets are packaged under ":/assets/…"; the views name them "assets/…".
QString resourcePath(const QString &asset)
{
    // Either way the result starts with ":/", so the lookup stays within Qt's resources:
    // "assets/a.svg" becomes ":/assets/a.svg".
    if (asset.startsWith(QLatin1String(":/")))
        return asset;
    return QStringLiteral(":/") + asset;
}
} // namespace

TintedSvgProvider::TintedSvgProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage TintedSvgProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // The first slash splits the id, which works because an encoded colour holds none; later
    // slashes belong to the asset path.
    const int slash = id.indexOf(QLatin1Char('/'));
    const QColor color(QUrl::fromPercentEncoding(id.left(slash).toUtf8()));
    const QString asset = QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8());
    // Only packaged assets: a path from outside never reaches the file system.
    if (slash < 0 || asset.contains(QLatin1String("..")) || !QFile::exists(resourcePath(asset)))
        return {};
    QSvgRenderer svg(resourcePath(asset));
    if (!svg.isValid())
        return {};
    QSize target = svg.defaultSize();
    // The proportions are kept. For a 24x48 drawing, a request of 100x100 gives 50x100; a width of
    // 100 alone gives 100x200, the huge height below being no limit.
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        target = svg.defaultSize().scaled(requestedSize, Qt::KeepAspectRatio);
    else if (requestedSize.width() > 0)
        target = svg.defaultSize().scaled(requestedSize.width(), 1 << 20, Qt::KeepAspectRatio);
    QImage image(target.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    // SourceIn keeps the drawing's alpha and replaces its colours, so soft edges survive the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    if (size)
        *size = image.size();
    return image;
}

IconsBridge *IconsBridge::create(QQmlEngine *, QJSEngine *)
{
    return new IconsBridge();
}

void IconsBridge::install(QQmlEngine &engine, std::weak_ptr<ServiceDishImages> dishes)
{
    // The engine takes ownership of the provider; the check keeps a second call from replacing it.
    if (!engine.imageProvider(kProvider))
        engine.addImageProvider(kProvider, new TintedSvgProvider());
    DishImageProvider::install(engine, std::move(dishes));
}

QString IconsBridge::tinted(const QString &asset, const QColor &color) const
{
    // The colour's "#" has to be encoded, or the URL would end there as a fragment. Opaque red
    // gives "%23ffff0000".
    return QStringLiteral("image://") + kProvider + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(color.name(QColor::HexArgb)))
        + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(asset, "/"));
}

} // namespace gs
