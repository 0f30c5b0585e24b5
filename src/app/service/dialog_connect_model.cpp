#include "dialog_connect_model.h"

#include "api/payloads_rest_client.h"
#include "api/request.h"
#include "async.h"
#include "logger/logger.h"
#include "models/payload.h"
#include "service/service_dialogs.h"
#include "services/service_auth.h"
#include "services/service_terminals.h"
#include "tools/navigator.h"
#include "vorlek_core/translate/app_translates.h"

namespace gs {

namespace {

// The paired display's first subscribe, under the progress overlay.
QCoro::Task<void> subscribePaired(ServiceTerminals &terminals)
{
    SubscribeOptions options;
    options.withProgressDialog = true;
    try {
        auto subscribing = terminals.sendSubscribe(options);
        co_await std::move(subscribing);
    } catch (...) {
        // Logged and shown by the subscribe itself; the timer retries.
    }
}

} // namespace

DialogConnectModel::DialogConnectModel(Links links, QObject *parent) : QObject(parent)
{
    setLinks(std::move(links));
}

void DialogConnectModel::setLinks(Links links)
{
    m_links = std::move(links);
    m_startError = m_links.startError ? m_links.startError() : QString();
}

DialogConnectModel::~DialogConnectModel() = default;

void DialogConnectModel::setCode(const QString &code)
{
    // Any edit, even to the same text, ends the wrong-code state.
    setWrongCode(false);
    if (m_code == code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
}

void DialogConnectModel::setWrongCode(bool value)
{
    if (m_wrongCode == value)
        return;
    m_wrongCode = value;
    Q_EMIT wrongCodeChanged();
}

void DialogConnectModel::submit()
{
    if (m_code.isEmpty())
        return;
    detach(handleCode(QPointer(this), m_code));
}

QCoro::Task<void> DialogConnectModel::handleCode(QPointer<DialogConnectModel> self, QString code)
{
    if (!self)
        co_return;
    // The dialog may go at any wait; what it was handed stays for the way.
    const Links links = self->m_links;
    auto &auth = links.auth();
    if (!auth.isContainsToken()) {
        try {
            // The operator sees why nothing happened: the pipeline's alert for
            // this failure, like any other failed request shows.
            auto token = auth.getNewToken(true, true);
            co_await std::move(token);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            logE(QStringLiteral("Failed get new token"), errorText(error));
            if (links.reportError)
                links.reportError(error);
            co_return;
        }
        if (!isOpen(self))
            co_return;
    }
    auto client = links.client();
    // An answer without a usable pairing (a field missing, an id that would
    // address every request wrongly) is refused, and said to be so: it is no
    // fault of the network, and retrying would bring the same answer.
    auto request = Request<RootPayload>::create([client, code] { return client->getPayload(code); }, links.requests,
                                                RequestOptions{.isAutoCatchTokenError = false,
                                                               .isShowDefaultErrors = true,
                                                               .unreadableAnswerText = toString(AppTranslates::dialogConnectErrorData)});
    request->withProgressDialog();
    request->onFinishWithError([](const ResponseDetails<RootPayload> &details) {
        // Where the answer failed, never the answer.
        if (details.networkError && isUnreadableAnswer(*details.networkError))
            logE(QStringLiteral("Pairing data refused"), details.networkError->text);
    });
    // A wrong or expired code is the field's error alone, never an alert.
    request->onErrorApi([self](const RequestException &) {
        if (self)
            self->setWrongCode(true);
    });
    request->onResponse([self, links](const RootPayload &payload) { detach(onPayload(self, links, payload)); });
    auto sending = request->send();
    co_await std::move(sending);
}

QCoro::Task<void> DialogConnectModel::onPayload(QPointer<DialogConnectModel> self, Links links, RootPayload payload)
{
    auto asking = links.navigator().showAlert(ServiceDialogs::connectConfirmAlert(payload));
    const QVariant answer = co_await std::move(asking);
    if (!isOpen(self) || !Navigator::isConfirmed(answer))
        co_return;
    links.keepPairing(payload);
    auto &terminals = links.terminals();
    try {
        auto connecting = terminals.sendConnect(true);
        co_await std::move(connecting);
    } catch (...) {
        // The pipeline has shown its alert; the payload stays, so the next
        // start connects without a code, and the dialog stays for a retry.
        co_return;
    }
    if (!isOpen(self))
        co_return;
    detach(subscribePaired(terminals));
    auto &navigator = links.navigator();
    navigator.clearBackStack();
    if (navigator.hasMountedView())
        detach(links.showStatus());
}

} // namespace gs
