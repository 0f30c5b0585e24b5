#pragma once

#include "service/dialog_connect_model.h"
#include "service/dialog_settings_pin_model.h"
#include "tools/navigator.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace gs {

class ServicePayloads;
class ServiceTerminals;
struct RootPayload;

// The service path of the display: pairing by code, the settings PIN, the
// pairing status and the disconnect. Its dialogs are views of the module
// shown through the Navigator; the decisions and the texts are made here.
class ServiceDialogs {
public:
    static constexpr auto kConnectContent = "service/DialogConnect.qml";
    static constexpr auto kSettingsPinContent = "service/DialogSettingsPin.qml";

    // What the service path needs from the rest of the display, asked when used.
    struct Links {
        std::function<Navigator &()> navigator{};
        // The pairing the status names and a disconnect forgets.
        std::function<ServicePayloads &()> payloads{};
        // The settings PIN, and the connect answer a disconnect forgets.
        std::function<ServiceTerminals &()> terminals{};
        // Forgets the order on screen.
        std::function<void()> clearContext{};
        // Whether the home screen is the one shown.
        std::function<bool()> homeShown{};
        // What the deployment switched off, named to the staff in the status.
        std::function<QStringList()> switchedOff{};
        // What the models of the connect and PIN dialogs are handed when
        // their views make them.
        DialogConnectModel::Links connect{};
        DialogSettingsPinModel::Links settingsPin{};
    };

    explicit ServiceDialogs(Links links) : m_links(std::move(links)) {}

    // A connect dialog's links: a pairing made there ends on the status.
    DialogConnectModel::Links connectModelLinks();
    const DialogSettingsPinModel::Links &settingsPinModelLinks() const { return m_links.settingsPin; }

    // Completes when the dialog closes.
    QCoro::Task<void> showConnect(bool isCancelable);
    // The text "true" when the right PIN was entered.
    QCoro::Task<QVariant> showSettingsPin();
    // Names the paired terminal and restaurant; its button disconnects.
    QCoro::Task<void> showStatus();
    // The order title's settings icon: the PIN, then pairing (unpaired) or
    // the status (paired).
    QCoro::Task<void> onTapSettings();
    // True when the right PIN was entered while the home screen is still
    // shown; with no PIN configured, never. Guards the settings and the developer tools
    // alike (the order title's debug button, the bug icon's long press): they
    // can forget the pairing and load another configuration, so a guest at
    // the screen must not reach them.
    QCoro::Task<bool> confirmSettingsPin();
    // Confirmed by the operator: forgets the pairing, the connect answer and
    // the order, and asks for a new code.
    QCoro::Task<void> disconnect();

    // The dialogs' alerts, filled from the stored or fetched payload.
    AlertRequest statusAlert();
    AlertRequest statusAlert(const std::optional<RootPayload> &payload);
    AlertRequest disconnectAlert();
    static AlertRequest connectConfirmAlert(const RootPayload &payload);

private:
    Links m_links;
    bool m_noPinLogged = false;
};

} // namespace gs
