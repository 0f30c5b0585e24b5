#include "navigator.h"

#include "async.h"
#include "logger/logger.h"

namespace gs {

QCoro::Task<QVariant> Navigator::showAlert(AlertRequest alert)
{
    if (!m_presenter) {
        logE(QStringLiteral("no view to show the alert: title[%1] debugMessage[%2]").arg(alert.title, alert.debugMessage));
        co_return QVariant();
    }
    auto presenter = m_presenter;
    const std::function<void()> onButtonTap = alert.onButtonTap;
    auto shown = presenter(std::move(alert));
    const AlertOutcome outcome = co_await shown;
    if (outcome.byMainButton && onButtonTap)
        onButtonTap();
    co_return outcome.result;
}

QCoro::Task<QVariant> Navigator::showDialog(DialogRequest dialog)
{
    if (!m_dialogPresenter) {
        logE(QStringLiteral("no view to show the dialog: route[%1]").arg(dialog.routeName));
        co_return QVariant();
    }
    auto presenter = m_dialogPresenter;
    auto shown = presenter(std::move(dialog));
    co_return co_await shown;
}

void Navigator::clearBackStack()
{
    if (m_backStackClearer)
        m_backStackClearer();
}

void Navigator::showAlertDetached(AlertRequest alert)
{
    detach([](Navigator *self, AlertRequest a) -> QCoro::Task<void> {
        auto shown = self->showAlert(std::move(a));
        co_await shown;
    }(this, std::move(alert)));
}

} // namespace gs
