#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>
#include <memory>

class QQmlEngine;

namespace gs {

class ServiceDishImages;

// "image://dish/<address>": dish pictures fetched through ServiceDishImages
// (the shared image cache, the Accept header, the corner colour and the
// bound on downloads) and decoded off the UI thread at the size asked for,
// so a slide never waits on a decode and a 4000-px picture is not kept whole.
class DishImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr auto kName = "dish";

    // Fetches through `dishes` while it lives; the pictures asked for after
    // it has gone fail.
    explicit DishImageProvider(std::weak_ptr<ServiceDishImages> dishes) : m_dishes(std::move(dishes)) {}

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // Adds the provider to an engine before it loads any view.
    static void install(QQmlEngine &engine, std::weak_ptr<ServiceDishImages> dishes);
    // The address QML gives an Image for a picture address.
    static QString sourceOf(const QString &url);

private:
    // Set once when made, read by the loader's thread; copied to the UI
    // thread with each request.
    const std::weak_ptr<ServiceDishImages> m_dishes;
};

} // namespace gs
