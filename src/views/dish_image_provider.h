#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>

class QQmlEngine;

namespace gs {

// "image://dish/<address>": dish pictures fetched through ServiceDishImages
// (the shared image cache, the Accept header, the corner colour and the
// bound on downloads) and decoded off the UI thread at the size asked for,
// so a slide never waits on a decode and a 4000-px picture is not kept whole.
class DishImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr auto kName = "dish";

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // Adds the provider to an engine before it loads any view.
    static void install(QQmlEngine &engine);
    // The address QML gives an Image for a picture address.
    static QString sourceOf(const QString &url);
};

} // namespace gs
