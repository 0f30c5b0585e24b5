#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace gs {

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
    using Presenter = std::function<QCoro::Task<AlertOutcome>(AlertRequest)>;
    using DialogPresenter = std::function<QCoro::Task<QVariant>(DialogRequest)>;

    bool hasMountedView() const { return bool(m_presenter); }
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    void setDialogPresenter(DialogPresenter presenter) { m_dialogPresenter = std::move(presenter); }
    void setBackStackClearer(std::function<void()> clearer) { m_backStackClearer = std::move(clearer); }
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
    // The confirmation convention: only the main button's text "true" confirms.
    static bool isConfirmed(const QVariant &result) { return result.typeId() == QMetaType::QString && result.toString() == QLatin1String("true"); }

private:
    Presenter m_presenter;
    DialogPresenter m_dialogPresenter;
    std::function<void()> m_backStackClearer;
};

} // namespace gs
