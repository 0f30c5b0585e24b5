/*
 * Runs the operator's way through the settings as coroutines that each wait for a dialog of the
 * Navigator. A tap on the settings asks for the PIN first, then leads to pairing or to the status,
 * depending on whether a payload is stored. The status button starts the disconnect, which asks
 * once more, forgets the stored state and opens pairing again. Screen and pairing can change while
 * a dialog is open, so what matters is asked through m_links after the wait. The coroutines and
 * the callbacks handed out use this object, which must outlive them.
 */
#include "service_dialogs.h"

#include "async.h"
#include "logger/logger.h"
#include "models/payload.h"
#include "services/service_payloads.h"
#include "services/service_terminals.h"
#include "tools/bounded_text.h"
#include "vorlek_core/translate/app_translates.h"

namespace gs {

namespace {

// Empty without a payload, so callers can fill their placeholder either way.
QString restaurantName(const std::optional<RootPayload> &payload)
{
    // A pairing payload is outside input: its name reaches the dialogs bounded.
    return payload ? boundedText(payload->payload.terminal_info.restaurant.name, textBound::kName) : QString();
}

// The accept button answers with the text "true", the result that disconnect() puts to
// Navigator::isConfirmed before it forgets anything.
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

DialogConnectModel::Links ServiceDialogs::connectModelLinks()
{
    // Works on a copy: the stored links keep their own showStatus, and only the copy's leads back
    // to this object.
    DialogConnectModel::Links links = m_links.connect;
    links.showStatus = [this] { return showStatus(); };
    return links;
}

AlertRequest ServiceDialogs::connectConfirmAlert(const RootPayload &payload)
{
    return confirmation(AppTranslates::connectConfirmTitle,
                        fillPlaceholders(toString(AppTranslates::connectConfirmMessage), {restaurantName(payload)}).trimmed(),
                        AppTranslates::connectConfirmAccept);
}

AlertRequest ServiceDialogs::disconnectAlert()
{
    const auto &payload = m_links.payloads().data();
    return confirmation(AppTranslates::disconnectTitle,
                        fillPlaceholders(toString(AppTranslates::disconnectMessage), {restaurantName(payload)}).trimmed(),
                        AppTranslates::disconnectAccept);
}

AlertRequest ServiceDialogs::statusAlert()
{
    return statusAlert(m_links.payloads().data());
}

namespace {

// The terminal's id and the restaurant's name read as words: a line may not
// break at their hyphens ("demo-terminal-1" would otherwise end a line with
// "demo-").
QString unbroken(QString text)
{
    // U+2011 looks like a hyphen but allows no line break. The result is for display only, as it
    // no longer equals the real id.
    return text.replace(QLatin1Char('-'), QChar(0x2011));
}

} // namespace

// Without a payload both placeholders are filled with empty text, and trimming removes blanks this
// leaves at the ends.
AlertRequest ServiceDialogs::statusAlert(const std::optional<RootPayload> &payload)
{
    AlertRequest alert;
    alert.routeName = QStringLiteral("status");
    alert.title = toString(AppTranslates::connectSuccessTitle);
    alert.message = fillPlaceholders(toString(AppTranslates::connectSuccessMessage),
                                     {payload ? unbroken(boundedText(payload->payload.terminal_info.terminal.id, textBound::kName)) : QString(),
                                      unbroken(restaurantName(payload))})
                        .trimmed();
    alert.buttonText = toString(AppTranslates::connectSuccessAction);
    // The staff learn here what the deployment switched off.
    alert.debugMessage = m_links.switchedOff().join(QLatin1Char('\n'));
    // The button closes the status first; the confirmation comes after.
    alert.onButtonTap = [this] { detach(disconnect()); };
    return alert;
}

QCoro::Task<void> ServiceDialogs::showConnect(bool isCancelable)
{
    // The task is a named local moved into co_await, because GCC 12 can destroy temporaries of a
    // co_await expression twice.
    auto shown = m_links.navigator().showDialog(
        DialogRequest{QString::fromLatin1(kConnectContent), {}, QStringLiteral("connect"), isCancelable});
    co_await std::move(shown);
}

QCoro::Task<QVariant> ServiceDialogs::showSettingsPin()
{
    auto shown = m_links.navigator().showDialog(
        DialogRequest{QString::fromLatin1(kSettingsPinContent), {}, QStringLiteral("settings_pin"), true});
    co_return co_await std::move(shown);
}

QCoro::Task<void> ServiceDialogs::showStatus()
{
    auto shown = m_links.navigator().showAlert(statusAlert());
    co_await std::move(shown);
}

QCoro::Task<bool> ServiceDialogs::confirmSettingsPin()
{
    // Without any PIN the dialog still comes, says so and accepts nothing:
    // the settings of a display in front of guests are never open to a tap.
    if (m_links.terminals().getSettingsPin().isEmpty() && !m_noPinLogged) {
        // Set once and never reset, so repeated taps log the warning a single time per object.
        m_noPinLogged = true;
        logW(QStringLiteral("No settings PIN configured (neither from the terminal nor defaultSettingsPin): the settings stay shut"));
    }
    auto asking = showSettingsPin();
    const QVariant result = co_await std::move(asking);
    // The home screen is checked after the dialog has closed: a right PIN entered after the
    // display moved on opens nothing.
    co_return Navigator::isConfirmed(result) && m_links.homeShown();
}

QCoro::Task<void> ServiceDialogs::onTapSettings()
{
    auto confirming = confirmSettingsPin();
    if (!co_await std::move(confirming))
        co_return;
    // Read after the PIN, so a pairing made or lost meanwhile decides the branch.
    if (!m_links.payloads().data()) {
        auto pairing = showConnect(true);
        co_await std::move(pairing);
    } else {
        auto status = showStatus();
        co_await std::move(status);
    }
}

QCoro::Task<void> ServiceDialogs::disconnect()
{
    auto &navigator = m_links.navigator();
    if (!navigator.hasMountedView())
        co_return;
    auto asking = navigator.showAlert(disconnectAlert());
    const QVariant result = co_await std::move(asking);
    // The view may have gone while the question was open; then even a confirmed answer forgets
    // nothing.
    if (!m_links.navigator().hasMountedView() || !Navigator::isConfirmed(result))
        co_return;
    logI(QStringLiteral("Отключение от терминала по подтверждению оператора"));
    m_links.payloads().clear();
    m_links.terminals().clear();
    m_links.clearContext();
    m_links.navigator().clearBackStack();
    // Not awaited, so the disconnect completes while the pairing dialog is still open. That dialog
    // is not cancelable, since no pairing is left to return to.
    detach(showConnect(false));
}

} // namespace gs
