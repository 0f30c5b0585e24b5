#include "navigator.h"

#include "logger/logger.h"

namespace gs {

QCoro::Task<QVariant> Navigator::showAlert(AlertRequest alert)
{
    if (!m_presenter) {
        logE(QStringLiteral("no view to show the alert: title[%1] debugMessage[%2]").arg(alert.title, alert.debugMessage));
        co_return QVariant();
    }
    auto presenter = m_presenter;
    co_return co_await presenter(std::move(alert));
}

} // namespace gs
