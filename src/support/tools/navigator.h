#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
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
};

// The place through which services show alerts and dialogs and await their
// results. The root view registers a presenter; without one (before the
// first frame, or headless) nothing is mounted and alerts are only logged.
class Navigator : public QObject {
    Q_OBJECT

public:
    using Presenter = std::function<QCoro::Task<QVariant>(AlertRequest)>;

    bool hasMountedView() const { return bool(m_presenter); }
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    // Shows the alert and completes with its result (null when dismissed).
    QCoro::Task<QVariant> showAlert(AlertRequest alert);

private:
    Presenter m_presenter;
};

} // namespace gs
