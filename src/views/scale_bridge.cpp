/*
 * Gives QML the scale factors of the shared service and feeds that service the measurements of the
 * watched window. Window signals go through scheduleMeasure() to measure(), which calls the
 * service's init(). In the other direction, a listener on the service emits changed(), on which
 * bindings read the factors again.
 */
#include "scale_bridge.h"

#include "bridge_services.h"
#include "registry.h"
#include "services/service_display_scale.h"

namespace gs {

ScaleBridge::ScaleBridge(std::shared_ptr<ServiceDisplayScale> service, QObject *parent)
    : QObject(parent), m_service(std::move(service))
{
    m_listenerId = m_service->addListener([this] { Q_EMIT changed(); });
}

ScaleBridge::~ScaleBridge()
{
    // The listener captures this bridge, and the shared service can outlive it.
    m_service->removeListener(m_listenerId);
}

ScaleBridge *ScaleBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ServiceDisplayScale>("Scale", "ServiceDisplayScale"))
        return nullptr;
    return new ScaleBridge(registry().getShared<ServiceDisplayScale>());
}

double ScaleBridge::w() const
{
    return m_service->widthFactor();
}

double ScaleBridge::h() const
{
    return m_service->heightFactor();
}

double ScaleBridge::f() const
{
    return m_service->fontFactor();
}

bool ScaleBridge::isWideScreen() const
{
    return m_service->isWideScreen();
}

void ScaleBridge::watch(QWindow *window)
{
    // Without this, a window watched earlier would go on triggering measurements. Disconnecting a
    // connection that was never made does nothing.
    for (auto &c : m_connections)
        disconnect(c);
    m_window = window;
    if (window) {
        m_connections[0] = connect(window, &QWindow::widthChanged, this, &ScaleBridge::scheduleMeasure);
        m_connections[1] = connect(window, &QWindow::heightChanged, this, &ScaleBridge::scheduleMeasure);
        m_connections[2] = connect(window, &QWindow::screenChanged, this, &ScaleBridge::scheduleMeasure);
    }
    // The first measurement is direct, so the factors need not wait for the event loop.
    measure();
}

void ScaleBridge::scheduleMeasure()
{
    // A resize changes width and height one after the other: measure once,
    // after both have arrived.
    if (m_measurePending)
        return;
    m_measurePending = true;
    QMetaObject::invokeMethod(this, &ScaleBridge::measure, Qt::QueuedConnection);
}

void ScaleBridge::measure()
{
    // Cleared first, so a change that arrives during init() can queue another measurement.
    m_measurePending = false;
    // The pointer is null after watch(nullptr) and also once the window has been destroyed.
    if (!m_window) {
        m_service->init(std::nullopt);
        return;
    }
    m_service->init(DisplayContext{m_window->size(), m_window->devicePixelRatio()});
}

} // namespace gs
