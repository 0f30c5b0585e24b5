#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QQmlEngine;
class QJSEngine;

namespace gs {

// A picture clipped to a circle (the client photo and its placeholder),
// drawn at the item's size: a raster picture scaled to cover the
// circle, or a vector picture (SVG) drawn to fit it, optionally with every
// painted pixel in one colour, on a filled circle. Network addresses are
// fetched through the application's image cache (handed by the
// RoundImageSource singleton when the view declares the item); packaged
// assets ("qrc:/…") are read directly.
// `status` follows Image.status: Null 0, Ready 1, Loading 2, Error 3.
class RoundImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool vector READ vector WRITE setVector NOTIFY vectorChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(int status READ status NOTIFY statusChanged)
    // Whether the last picture came from the cache after the network failed
    // or while offline (the reply said so).
    Q_PROPERTY(bool fromCache READ fromCache NOTIFY statusChanged)

public:
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    struct Links {
        // The image cache's manager, asked at each fetch; null (or none)
        // when the application has no image cache, and the picture fails.
        std::function<QNetworkAccessManager *()> network;
    };

    explicit RoundImage(QQuickItem *parent = nullptr);
    ~RoundImage() override;

    // Before the first fetch: the links are read when a picture is loaded.
    void setLinks(Links links) { m_links = std::move(links); }

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool vector() const { return m_vector; }
    void setVector(bool vector);
    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    QColor fill() const { return m_fill; }
    void setFill(const QColor &fill);
    int status() const { return m_status; }
    bool fromCache() const { return m_fromCache; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void vectorChanged();
    void tintChanged();
    void fillChanged();
    void statusChanged();

protected:
    void classBegin() override;
    void componentComplete() override;

private:
    void load();
    void decode(const QByteArray &bytes);
    void setStatus(Status status);

    Links m_links;
    QUrl m_source;
    bool m_vector = false;
    QColor m_tint = Qt::transparent;
    QColor m_fill = Qt::transparent;
    Status m_status = Null;
    bool m_fromCache = false;
    QPointer<QNetworkReply> m_reply;
    QImage m_image;
    std::unique_ptr<QSvgRenderer> m_svg;
};

// Where the round pictures of an engine's views come from: its declared
// RoundImage items are handed these links as the engine makes them.
class RoundImageSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit RoundImageSource(RoundImage::Links links, QObject *parent = nullptr) : QObject(parent), m_links(std::move(links)) {}

    // The registry's image cache, looked up at each fetch.
    static RoundImageSource *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    const RoundImage::Links &links() const { return m_links; }

private:
    RoundImage::Links m_links;
};

} // namespace gs
