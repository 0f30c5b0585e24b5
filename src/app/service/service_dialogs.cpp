#include "service_dialogs.h"

#include "async.h"
#include "home/screen_home_model.h"
#include "logger/logger.h"
#include "models/payload.h"
#include "registry.h"
#include "services/service_app_context.h"
#include "services/diagnostics_state.h"
#include "services/service_payloads.h"
#include "services/service_terminals.h"
#include "vorlek_core/translate/app_translates.h"

namespace gs {

namespace {

QString restaurantName(const std::optional<RootPayload> &payload)
{
    return payload ? payload->payload.terminal_info.restaurant.name : QString();
}

AlertRequest confirmation(AppTranslates title, QString message, AppTranslates accept)
{
    AlertRequest alert;
    alert.title = toString(title);
    alert.message = std::move(message);
    alert.buttonText = toString(accept);
    alert.secondaryButtonText = toString(AppTranslates::buttonCancel);
    alert.onButtonTapResult = QStringLiteral("true");
    return alert;
}

} // namespace

AlertRequest ServiceDialogs::connectConfirmAlert(const RootPayload &payload)
{
    return confirmation(AppTranslates::connectConfirmTitle,
                        fillPlaceholders(toString(AppTranslates::connectConfirmMessage), {restaurantName(payload)}).trimmed(),
                        AppTranslates::connectConfirmAccept);
}

AlertRequest ServiceDialogs::disconnectAlert()
{
    const auto &payload = registry().get<ServicePayloads>().data();
    return confirmation(AppTranslates::disconnectTitle,
                        fillPlaceholders(toString(AppTranslates::disconnectMessage), {restaurantName(payload)}).trimmed(),
                        AppTranslates::disconnectAccept);
}

AlertRequest ServiceDialogs::statusAlert()
{
    return statusAlert(registry().get<ServicePayloads>().data());
}

AlertRequest ServiceDialogs::statusAlert(const std::optional<RootPayload> &payload)
{
    AlertRequest alert;
    alert.routeName = QStringLiteral("status");
    alert.title = toString(AppTranslates::connectSuccessTitle);
    alert.message = fillPlaceholders(toString(AppTranslates::connectSuccessMessage),
                                     {payload ? payload->payload.terminal_info.terminal.id : QString(), restaurantName(payload)})
                        .trimmed();
    alert.buttonText = toString(AppTranslates::connectSuccessAction);
    // The staff learn here what the deployment switched off.
    alert.debugMessage = diagnosticsSwitchedOff().join(QLatin1Char('\n'));
    // The button closes the status first; the confirmation comes after.
    alert.onButtonTap = [] { detach(registry().get<ServiceDialogs>().disconnect()); };
    return alert;
}

QCoro::Task<void> ServiceDialogs::showConnect(bool isCancelable)
{
    auto shown = registry().get<Navigator>().showDialog(
        DialogRequest{QString::fromLatin1(kConnectContent), {}, QStringLiteral("connect"), isCancelable});
    co_await std::move(shown);
}

QCoro::Task<QVariant> ServiceDialogs::showSettingsPin()
{
    auto shown = registry().get<Navigator>().showDialog(
        DialogRequest{QString::fromLatin1(kSettingsPinContent), {}, QStringLiteral("settings_pin"), true});
    co_return co_await std::move(shown);
}

QCoro::Task<void> ServiceDialogs::showStatus()
{
    auto shown = registry().get<Navigator>().showAlert(statusAlert());
    co_await std::move(shown);
}

QCoro::Task<bool> ServiceDialogs::confirmSettingsPin()
{
    // Without any PIN the dialog still comes, says so and accepts nothing:
    // the settings of a display in front of guests are never open to a tap.
    if (registry().get<ServiceTerminals>().getSettingsPin().isEmpty() && !m_noPinLogged) {
        m_noPinLogged = true;
        logW(QStringLiteral("No settings PIN configured (neither from the terminal nor defaultSettingsPin): the settings stay shut"));
    }
    auto asking = showSettingsPin();
    const QVariant result = co_await std::move(asking);
    co_return Navigator::isConfirmed(result) && registry().get<ScreenHomeModel>().isShown();
}

QCoro::Task<void> ServiceDialogs::onTapSettings()
{
    auto confirming = confirmSettingsPin();
    if (!co_await std::move(confirming))
        co_return;
    if (!registry().get<ServicePayloads>().data()) {
        auto pairing = showConnect(true);
        co_await std::move(pairing);
    } else {
        auto status = showStatus();
        co_await std::move(status);
    }
}

QCoro::Task<void> ServiceDialogs::disconnect()
{
    auto &navigator = registry().get<Navigator>();
    if (!navigator.hasMountedView())
        co_return;
    auto asking = navigator.showAlert(disconnectAlert());
    const QVariant result = co_await std::move(asking);
    if (!registry().get<Navigator>().hasMountedView() || !Navigator::isConfirmed(result))
        co_return;
    logI(QStringLiteral("Отключение от терминала по подтверждению оператора"));
    registry().get<ServicePayloads>().clear();
    registry().get<ServiceTerminals>().clear();
    registry().get<ServiceAppContext>().clear();
    registry().get<Navigator>().clearBackStack();
    detach(showConnect(false));
}

} // namespace gs
