#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace gs {

class ErrorReporter;

struct AlertRequest {
    QString title;
    std::optional<QString> message;
    std::optional<QString> buttonText;
    std::optional<QString> secondaryButtonText;
    bool isError = false;
    QString debugMessage;
    bool isCancelable = true;
    // Alerts that stand for a dialog of their own (the pairing status) show under its name.
    QString routeName = QStringLiteral("alert");
    // The main button closes the alert with this result, then runs the action.
    std::optional<QString> onButtonTapResult;
    std::function<void()> onButtonTap;
    // Lets whoever showed it put it away again (`Navigator::closeAlerts`).
    QString tag;
};

// How a shown alert was closed: its result, and whether by the main button.
struct AlertOutcome {
    QVariant result;
    bool byMainButton = false;
};

// Any view in the modal dialog frame: the services' own dialogs ("connect",
// "settings_pin", "status") as well as alerts.
struct DialogRequest {
    // A QML file of the views module, relative to it ("widgets/WidgetAlert.qml").
    QString content;
    // Set on the content view when it is made.
    QVariantMap properties;
    QString routeName;
    bool isCancelable = true;
};

// The place through which services show alerts and dialogs and await their
// results. The root view registers a presenter; without one (before the
// first frame, or headless) nothing is mounted and alerts are only logged.
class Navigator : public QObject {
    Q_OBJECT

public:
    // Each route opened or closed leaves a crumb with the reporter this gives,
    // where it gives one.
    explicit Navigator(std::function<ErrorReporter *()> reporter = {}) : m_reporter(std::move(reporter)) {}

    using Presenter = std::function<QCoro::Task<AlertOutcome>(AlertRequest)>;
    using DialogPresenter = std::function<QCoro::Task<QVariant>(DialogRequest)>;

    bool hasMountedView() const { return bool(m_presenter); }
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    void setDialogPresenter(DialogPresenter presenter) { m_dialogPresenter = std::move(presenter); }
    void setBackStackClearer(std::function<void()> clearer) { m_backStackClearer = std::move(clearer); }
    void setAlertCloser(std::function<void(const QString &)> closer) { m_alertCloser = std::move(closer); }
    // Shows the alert and completes with its result (null when dismissed);
    // a main-button close runs the alert's button action first.
    QCoro::Task<QVariant> showAlert(AlertRequest alert);
    // Shows the alert without waiting for it; its button action still runs.
    void showAlertDetached(AlertRequest alert);
    // Shows any view in the dialog frame and completes with its result: what
    // the view closed it with, true for a tap outside or on the close icon,
    // null for the back action (or when no view is mounted).
    QCoro::Task<QVariant> showDialog(DialogRequest dialog);
    // Closes every page and dialog above the home screen; each awaited
    // dialog completes with null.
    void clearBackStack();
    // Closes every alert shown with `tag` that is still up, with no result and
    // not by its button (so its button action does not run).
    void closeAlerts(const QString &tag);
    // What the guest has in front of them, bottom first ("home", then pages
    // and dialogs by route name). Each opening and closing leaves a navigation
    // breadcrumb (from, to) for the error reports; `key` tells apart two
    // routes of the same name, which may close in any order.
    void routeOpened(int key, const QString &name);
    void routeClosed(int key);
    QStringList routes() const;

    // The confirmation convention: only the main button's text "true" confirms.
    static bool isConfirmed(const QVariant &result) { return result.typeId() == QMetaType::QString && result.toString() == QLatin1String("true"); }

private:
    void crumb(const QString &from, const QString &to) const;

    std::function<ErrorReporter *()> m_reporter;
    Presenter m_presenter;
    DialogPresenter m_dialogPresenter;
    std::function<void()> m_backStackClearer;
    std::function<void(const QString &)> m_alertCloser;
    std::vector<std::pair<int, QString>> m_routes;
};

} // namespace gs
