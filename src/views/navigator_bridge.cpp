#include "navigator_bridge.h"

#include "bridge_services.h"
#include "async.h"
#include "logger/logger.h"
#include "registry.h"
#include "tools/navigator.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace gs {

namespace {

constexpr auto kAlertContent = "widgets/WidgetAlert.qml";

// The alert view's properties.
QVariantMap toMap(const AlertRequest &alert)
{
    QVariantMap map{{QStringLiteral("title"), alert.title},
                    {QStringLiteral("isError"), alert.isError},
                    {QStringLiteral("debugMessage"), alert.debugMessage}};
    if (alert.message)
        map.insert(QStringLiteral("message"), *alert.message);
    if (alert.buttonText)
        map.insert(QStringLiteral("buttonText"), *alert.buttonText);
    if (alert.secondaryButtonText)
        map.insert(QStringLiteral("secondaryButtonText"), *alert.secondaryButtonText);
    if (alert.onButtonTapResult)
        map.insert(QStringLiteral("buttonResult"), *alert.onButtonTapResult);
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
    // Whoever still awaits a dialog would otherwise wait for ever: a signal's
    // awaiter is never resumed once its sender is gone. They end with the
    // disposal error, which their detached roots take as a quiet end.
    m_ending = true;
    const QSet<int> open = std::exchange(m_open, {});
    for (const int id : open)
        Q_EMIT dialogFinished(id, QVariant(), false);
}

NavigatorBridge *NavigatorBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<Navigator>("Navigator", "Navigator"))
        return nullptr;
    return new NavigatorBridge();
}

void NavigatorBridge::mount()
{
    if (m_mounted)
        return;
    m_mounted = true;
    QPointer<NavigatorBridge> self(this);
    auto &navigator = registry().get<Navigator>();
    navigator.setPresenter([self](AlertRequest alert) -> QCoro::Task<AlertOutcome> {
        auto shown = present(self, DialogRequest{QString::fromLatin1(kAlertContent), toMap(alert), QStringLiteral("alert"),
                                                 alert.isCancelable});
        co_return co_await shown;
    });
    navigator.setDialogPresenter([self](DialogRequest dialog) -> QCoro::Task<QVariant> {
        auto shown = present(self, std::move(dialog));
        const AlertOutcome outcome = co_await shown;
        co_return outcome.result;
    });
}

QCoro::Task<AlertOutcome> NavigatorBridge::present(QPointer<NavigatorBridge> self, DialogRequest dialog)
{
    if (!self)
        co_return AlertOutcome{};
    const int id = self->openDialog(dialog.content, dialog.properties, dialog.routeName, dialog.isCancelable);
    while (self) {
        auto finished = qCoro(self.data(), &NavigatorBridge::dialogFinished);
        const auto [doneId, result, byMainButton] = co_await finished;
        if (doneId != id)
            continue;
        if (self && self->m_ending)
            throw DisposedError(QStringLiteral("dialog view ended"));
        co_return AlertOutcome{result, byMainButton};
    }
    co_return AlertOutcome{};
}

int NavigatorBridge::openDialog(const QVariant &content, const QVariantMap &properties, const QString &routeName,
                                bool isCancelable)
{
    const int id = m_next++;
    m_open.insert(id);
    Q_EMIT dialogRequested(id, content, properties, routeName, isCancelable);
    return id;
}

void NavigatorBridge::unmount()
{
    if (!m_mounted)
        return;
    m_mounted = false;
    if (registry().isReady<Navigator>()) {
        registry().get<Navigator>().setPresenter({});
        registry().get<Navigator>().setDialogPresenter({});
    }
}

void NavigatorBridge::finish(int id, const QVariant &result, bool byMainButton)
{
    m_open.remove(id);
    Q_EMIT dialogFinished(id, result, byMainButton);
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
