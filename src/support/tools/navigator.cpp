/*
 * Passes alerts and dialogs to whichever presenter is registered, awaits their outcome, and keeps
 * the list of open routes behind the navigation breadcrumbs. Showing and route tracking are
 * separate here: the show methods do not touch the list, which changes only through routeOpened()
 * and routeClosed().
 */
#include "navigator.h"

#include "async.h"
#include "error_reporting/error_reporter.h"
#include "logger/logger.h"

#include <algorithm>

namespace gs {

QCoro::Task<QVariant> Navigator::showAlert(AlertRequest alert)
{
    if (!m_presenter) {
        logE(QStringLiteral("no view to show the alert: title[%1] debugMessage[%2]").arg(alert.title, alert.debugMessage));
        co_return QVariant();
    }
    // Copied, so that replacing the presenter while the alert is up does not destroy the callable
    // that is still running. The action is copied too, because the alert is moved away.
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

void Navigator::closeAlerts(const QString &tag)
{
    if (m_alertCloser && !tag.isEmpty())
        m_alertCloser(tag);
}

namespace {

const QString kHome = QStringLiteral("home");

} // namespace

void Navigator::crumb(const QString &from, const QString &to) const
{
    ErrorReporter *reporter = m_reporter ? m_reporter() : nullptr;
    if (!reporter)
        return;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    data["from"] = from.toStdString();
    data["to"] = to.toStdString();
    reporter->addBreadcrumb(QStringLiteral("navigation"), QString(), data);
}

void Navigator::routeOpened(int key, const QString &name)
{
    const QString from = m_routes.empty() ? kHome : m_routes.back().second;
    m_routes.emplace_back(key, name);
    crumb(from, name);
}

void Navigator::routeClosed(int key)
{
    const auto it = std::find_if(m_routes.begin(), m_routes.end(), [key](const auto &route) { return route.first == key; });
    // An unknown key, such as one closed twice, changes nothing and leaves no crumb.
    if (it == m_routes.end())
        return;
    const QString from = it->second;
    m_routes.erase(it);
    // With pages a and b open, closing b leaves the crumb b to a; closing a then leaves a to home.
    crumb(from, m_routes.empty() ? kHome : m_routes.back().second);
}

QStringList Navigator::routes() const
{
    QStringList out{kHome};
    for (const auto &route : m_routes)
        out << route.second;
    return out;
}

void Navigator::showAlertDetached(AlertRequest alert)
{
    // The values come in as parameters, which the coroutine frame keeps; captures would die with
    // the temporary lambda while the alert is still up.
    detach([](Navigator *self, AlertRequest a) -> QCoro::Task<void> {
        auto shown = self->showAlert(std::move(a));
        co_await shown;
    }(this, std::move(alert)));
}

} // namespace gs
