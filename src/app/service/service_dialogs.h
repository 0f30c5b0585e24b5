#pragma once

#include "tools/navigator.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <optional>

namespace gs {

struct RootPayload;

// The service path of the display: pairing by code, the settings PIN, the
// pairing status and the disconnect. Its dialogs are views of the module
// shown through the Navigator; the decisions and the texts are made here.
class ServiceDialogs {
public:
    static constexpr auto kConnectContent = "service/DialogConnect.qml";
    static constexpr auto kSettingsPinContent = "service/DialogSettingsPin.qml";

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
    static AlertRequest statusAlert();
    static AlertRequest statusAlert(const std::optional<RootPayload> &payload);
    static AlertRequest disconnectAlert();
    static AlertRequest connectConfirmAlert(const RootPayload &payload);

private:
    bool m_noPinLogged = false;
};

} // namespace gs
