#include "dialog_connect_model.h"

#include "api/payloads_rest_client.h"
#include "api/request.h"
#include "composition.h"
#include "async.h"
#include "error_reporting/error_reporter.h"
#include "kiosk/start_guard.h"
#include "logger/logger.h"
#include "registry.h"
#include "service/service_dialogs.h"
#include "services/service_auth.h"
#include "services/service_payloads.h"
#include "services/service_terminals.h"
#include "tools/navigator.h"

namespace gs {

DialogConnectModel::DialogConnectModel(QObject *parent) : QObject(parent)
{
    if (registry().isRegistered<StartGuard>())
        m_startError = registry().get<StartGuard>().safeModeText();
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
    auto &auth = registry().get<ServiceAuth>();
    if (!auth.isContainsToken()) {
        try {
            // The operator sees why nothing happened: the pipeline's alert for
            // this failure, like any other failed request shows.
            auto token = auth.getNewToken(true, true);
            co_await std::move(token);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            logE(QStringLiteral("Failed get new token"), errorText(error));
            if (registry().isReady<ErrorReporter>())
                registry().get<ErrorReporter>().captureException(error);
            co_return;
        }
        if (!isOpen(self))
            co_return;
    }
    auto client = registry().getShared<PayloadsRestClient>();
    auto request = Request<RootPayload>::create([client, code] { return client->getPayload(code); }, requestOutlets(),
                                                RequestOptions{.isAutoCatchTokenError = false, .isShowDefaultErrors = true});
    request->withProgressDialog();
    // A wrong or expired code is the field's error alone, never an alert.
    request->onErrorApi([self](const RequestException &) {
        if (self)
            self->setWrongCode(true);
    });
    request->onResponse([self](const RootPayload &payload) { detach(onPayload(self, payload)); });
    auto sending = request->send();
    co_await std::move(sending);
}

QCoro::Task<void> DialogConnectModel::onPayload(QPointer<DialogConnectModel> self, RootPayload payload)
{
    auto asking = registry().get<Navigator>().showAlert(ServiceDialogs::connectConfirmAlert(payload));
    const QVariant answer = co_await std::move(asking);
    if (!isOpen(self) || !Navigator::isConfirmed(answer))
        co_return;
    registry().get<ServicePayloads>().setData(payload);
    try {
        auto connecting = registry().get<ServiceTerminals>().sendConnect(true);
        co_await std::move(connecting);
    } catch (...) {
        // The pipeline has shown its alert; the payload stays, so the next
        // start connects without a code, and the dialog stays for a retry.
        co_return;
    }
    if (!isOpen(self))
        co_return;
    detach([]() -> QCoro::Task<void> {
        SubscribeOptions options;
        options.withProgressDialog = true;
        try {
            auto subscribing = registry().get<ServiceTerminals>().sendSubscribe(options);
            co_await std::move(subscribing);
        } catch (...) {
            // Logged and shown by the subscribe itself; the timer retries.
        }
    }());
    auto &navigator = registry().get<Navigator>();
    navigator.clearBackStack();
    if (navigator.hasMountedView())
        detach(registry().get<ServiceDialogs>().showStatus());
}

} // namespace gs
