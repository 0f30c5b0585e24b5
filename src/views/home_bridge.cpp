#include "home_bridge.h"

#include "bridge_services.h"
#include "async.h"
#include "home/screen_home_model.h"
#include "registry.h"

#include <QPointer>
#include <QQuickWindow>

namespace gs {

HomeBridge::HomeBridge(std::shared_ptr<ScreenHomeModel> model, QObject *parent) : QObject(parent), m_model(std::move(model))
{
    connect(m_model.get(), &ScreenHomeModel::changed, this, &HomeBridge::changed);
    connect(m_model.get(), &ScreenHomeModel::serviceControlsChanged, this, &HomeBridge::serviceControlsChanged);
}

HomeBridge::~HomeBridge()
{
    m_model->onDispose();
}

HomeBridge *HomeBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ScreenHomeModel>("Home", "ScreenHomeModel"))
        return nullptr;
    return new HomeBridge(registry().getShared<ScreenHomeModel>());
}

bool HomeBridge::serviceControls() const
{
    return m_model->serviceControls();
}

void HomeBridge::firstShown(QQuickWindow *window)
{
    if (m_model->isShown())
        return;
    m_model->firstShown();
    if (!window) {
        checkConfig();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(window, &QQuickWindow::frameSwapped, this, [this, connection] {
        disconnect(*connection);
        checkConfig();
    }, Qt::QueuedConnection);
}

void HomeBridge::checkConfig()
{
    detach(m_model->checkConfig());
}

void HomeBridge::onDoubleTap()
{
    m_model->onDoubleTap();
}

} // namespace gs
