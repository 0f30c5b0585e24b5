#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QNetworkReply;

namespace gs {

// A picture clipped to a circle (the client photo and its placeholder),
// drawn at the item's size: a raster picture scaled to cover the
// circle, or a vector picture (SVG) drawn to fit it, optionally with every
// painted pixel in one colour, on a filled circle. Network addresses are
// fetched through the application's image cache (the registry's
// ImageCacheManager); packaged assets ("qrc:/…") are read directly.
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

    explicit RoundImage(QQuickItem *parent = nullptr);
    ~RoundImage() override;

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
    void componentComplete() override;

private:
    void load();
    void decode(const QByteArray &bytes);
    void setStatus(Status status);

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

} // namespace gs
