#include "navigator_bridge.h"

#include "async.h"
#include "logger/logger.h"
#include "registry.h"
#include "tools/navigator.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace gs {

namespace {

QVariantMap toMap(const AlertRequest &alert)
{
    QVariantMap map{{QStringLiteral("title"), alert.title},
                    {QStringLiteral("isError"), alert.isError},
                    {QStringLiteral("debugMessage"), alert.debugMessage},
                    {QStringLiteral("isCancelable"), alert.isCancelable}};
    if (alert.message)
        map.insert(QStringLiteral("message"), *alert.message);
    if (alert.buttonText)
        map.insert(QStringLiteral("buttonText"), *alert.buttonText);
    if (alert.secondaryButtonText)
        map.insert(QStringLiteral("secondaryButtonText"), *alert.secondaryButtonText);
    if (alert.onButtonTapResult)
        map.insert(QStringLiteral("onButtonTapResult"), *alert.onButtonTapResult);
    return map;
}

std::optional<QString> optionalText(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

NavigatorBridge::~NavigatorBridge()
{
    unmount();
}

NavigatorBridge *NavigatorBridge::create(QQmlEngine *, QJSEngine *)
{
    return new NavigatorBridge();
}

void NavigatorBridge::mount()
{
    if (m_mounted)
        return;
    m_mounted = true;
    QPointer<NavigatorBridge> self(this);
    registry().get<Navigator>().setPresenter([self](AlertRequest alert) -> QCoro::Task<AlertOutcome> {
        if (!self)
            co_return AlertOutcome{};
        const int id = self->m_next++;
        Q_EMIT self->alertRequested(id, toMap(alert));
        while (self) {
            auto finished = qCoro(self.data(), &NavigatorBridge::alertFinished);
            const auto [doneId, result, byMainButton] = co_await finished;
            if (doneId == id)
                co_return AlertOutcome{result, byMainButton};
        }
        co_return AlertOutcome{};
    });
}

void NavigatorBridge::unmount()
{
    if (!m_mounted)
        return;
    m_mounted = false;
    if (registry().isReady<Navigator>())
        registry().get<Navigator>().setPresenter({});
}

void NavigatorBridge::finish(int id, const QVariant &result, bool byMainButton)
{
    Q_EMIT alertFinished(id, result, byMainButton);
}

void NavigatorBridge::alertCreated(const QString &title, const QVariant &message, const QString &debugMessage)
{
    const QString messageText = message.isValid() && !message.isNull() ? message.toString() : QStringLiteral("null");
    logger().e(QStringLiteral("WidgetAlert: Создано окно ошибки. title[") + (title.isEmpty() ? QStringLiteral("null") : title)
               + QStringLiteral("] message[") + messageText + QStringLiteral("] debugMessage[") + debugMessage + QLatin1Char(']'));
}

void NavigatorBridge::showAlert(const QVariantMap &map)
{
    AlertRequest alert;
    alert.title = map.value(QStringLiteral("title")).toString();
    alert.message = optionalText(map, QStringLiteral("message"));
    alert.buttonText = optionalText(map, QStringLiteral("buttonText"));
    alert.secondaryButtonText = optionalText(map, QStringLiteral("secondaryButtonText"));
    alert.onButtonTapResult = optionalText(map, QStringLiteral("onButtonTapResult"));
    alert.isError = map.value(QStringLiteral("isError")).toBool();
    alert.debugMessage = map.value(QStringLiteral("debugMessage")).toString();
    alert.isCancelable = map.value(QStringLiteral("isCancelable"), true).toBool();
    registry().get<Navigator>().showAlertDetached(std::move(alert));
}

} // namespace gs
