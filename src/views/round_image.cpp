/*
 * Loads a picture and paints it inside the ellipse that fills the item. Once the item is complete,
 * a new source or kind runs load(), which reads a local path at once or starts a fetch whose
 * finished handler passes the bytes to decode(). decode() leaves the result in m_image or m_svg,
 * and setStatus() announces it and asks for a repaint. paint() only reads that state and builds
 * the scaled layer anew each time. The links must be set before a network load, so classBegin()
 * takes them and componentComplete() starts the first load.
 */
#include "round_image.h"

#include "bridge_services.h"
#include "logger/logger.h"
#include "registry.h"
#include "services/image_cache_manager.h"

#include <QFile>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

namespace gs {

RoundImage::RoundImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

RoundImage::~RoundImage()
{
    // abort() can emit finished at once, so the handler is disconnected first; otherwise it would
    // run on an item that is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void RoundImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // Until the item is complete the value is only stored. componentComplete() then loads once,
    // with both source and vector known, whatever order they were set in.
    if (isComponentComplete())
        load();
}

void RoundImage::setVector(bool vector)
{
    if (vector == m_vector)
        return;
    m_vector = vector;
    Q_EMIT vectorChanged();
    // The fetched bytes are not kept, so reading them as the other kind means loading the source
    // again.
    if (isComponentComplete())
        load();
}

void RoundImage::setTint(const QColor &tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    Q_EMIT tintChanged();
    // The tint is applied while painting, so a repaint is enough and the picture is not loaded
    // again.
    update();
}

void RoundImage::setFill(const QColor &fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    Q_EMIT fillChanged();
    update();
}

void RoundImage::classBegin()
{
    QQuickPaintedItem::classBegin();
    // Runs before the engine assigns the declared properties. Without the singleton the links stay
    // as they were: local pictures still load, while a network one ends in Error if no links were
    // set.
    if (auto *source = moduleSingleton<RoundImageSource>(this, "RoundImageSource"))
        setLinks(source->links());
}

void RoundImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

// Emits even when the status is unchanged, because fromCache shares this signal and one local
// picture can replace another, going from Ready to Ready.
void RoundImage::setStatus(Status status)
{
    m_status = status;
    Q_EMIT statusChanged();
    update();
}

void RoundImage::load()
{
    // Drops the fetch of the previous source. Its handler is disconnected and will not free the
    // reply, so deleteLater() is called here.
    if (m_reply) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    // Both forms are cleared, since paint() prefers m_svg whenever it is set and an old vector
    // picture would hide a new raster one.
    m_image = QImage();
    m_svg.reset();
    m_fromCache = false;
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    const QString scheme = m_source.scheme().toLower();
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("file") || scheme.isEmpty()) {
        const QString path = scheme == QLatin1String("qrc") ? QLatin1Char(':') + m_source.path()
                             : scheme == QLatin1String("file") ? m_source.toLocalFile()
                                                               : m_source.toString();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            setStatus(Error);
            return;
        }
        decode(file.readAll());
        return;
    }
    // Calling an empty std::function throws, hence the test before the call.
    QNetworkAccessManager *network = m_links.network ? m_links.network() : nullptr;
    if (!network) {
        logE(QStringLiteral("RoundImage needs ImageCacheManager, which start-up did not register"));
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    QNetworkRequest request(m_source);
    QNetworkReply *reply = network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Scheduled before any return, so the reply is freed on each path. A reply that is no
        // longer the current one must not touch the newer picture's state.
        reply->deleteLater();
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        if (reply->error() != QNetworkReply::NoError) {
            setStatus(Error);
            return;
        }
        // Set before decode(), whose status signal is also what tells bindings to read fromCache
        // again.
        m_fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        decode(reply->readAll());
    });
}

// Ends in Ready with exactly one of m_svg and m_image filled, or in Error with neither.
void RoundImage::decode(const QByteArray &bytes)
{
    if (m_vector) {
        m_svg = std::make_unique<QSvgRenderer>(bytes);
        if (!m_svg->isValid()) {
            m_svg.reset();
            setStatus(Error);
            return;
        }
    } else {
        m_image = QImage::fromData(bytes);
        if (m_image.isNull()) {
            setStatus(Error);
            return;
        }
    }
    setStatus(Ready);
}

void RoundImage::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPainterPath circle;
    circle.addEllipse(box);
    painter->setClipPath(circle);
    // Painted before the status is checked, so the filled circle also shows while loading, after
    // an error and without a source.
    if (m_fill.alpha() > 0)
        painter->fillPath(circle, m_fill);
    if (m_status != Ready)
        return;
    // The picture at the item's size in device pixels, then tinted.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // A 100x100 item at a ratio of 1.5 gets a 150x150 layer. The lower bound of 1x1 keeps the
    // layer valid when a tiny item rounds to zero.
    const QSize pixels = (box.size() * dpr).toSize().expandedTo(QSize(1, 1));
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn onto the item.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QRectF area(QPointF(0, 0), QSizeF(pixels));
        if (m_svg) {
            // A vector picture fits the circle's box.
            const QSizeF size = m_svg->defaultSize().isEmpty() ? area.size() : QSizeF(m_svg->defaultSize()).scaled(area.size(), Qt::KeepAspectRatio);
            // A 100x50 drawing in a 200x200 area becomes 200x100, placed at y = 50. A drawing
            // without a default size fills the area.
            m_svg->render(&p, QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size));
        } else {
            // A photo covers it, centred.
            const QSizeF size = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
            // A 400x200 photo in a 100x100 area becomes 200x100 at x = -50, so 50 pixels on each
            // side fall outside the layer.
            p.drawImage(QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size), m_image);
        }
        if (m_tint.alpha() > 0) {
            // SourceIn takes the colour from the tint and keeps the layer's transparency as a
            // mask. Working on a separate layer leaves the fill beneath untinted.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(area, m_tint);
        }
    }
    painter->drawImage(box, layer);
}

RoundImageSource *RoundImageSource::create(QQmlEngine *, QJSEngine *)
{
    // The lookup sits inside the function, so a cache registered after this singleton was made is
    // still found.
    return new RoundImageSource(RoundImage::Links{.network = []() -> QNetworkAccessManager * {
        auto &reg = registry();
        return reg.isRegistered<ImageCacheManager>() ? &reg.get<ImageCacheManager>().manager() : nullptr;
    }});
}

} // namespace gs
