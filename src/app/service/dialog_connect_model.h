#pragma once

#include "api/request.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace gs {

class Navigator;
class PayloadsRestClient;
class ServiceAuth;
class ServiceTerminals;
struct RootPayload;

// One connect dialog: the typed pairing code, the wrong-code flag (set by a
// 404 of the payload lookup, cleared by the next edit), and the way from a
// code to a paired, subscribed display. The view creates it, writes `code`
// on every edit, calls `submit` (button or Enter) and `close` when it goes.
class DialogConnectModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool wrongCode READ wrongCode NOTIFY wrongCodeChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY codeChanged)
    // Why the display is in safe mode (empty otherwise), read when the dialog opens.
    Q_PROPERTY(QString startError READ startError CONSTANT)

public:
    // What the dialog needs from the rest of the display, asked when used.
    struct Links {
        // Why the display is in safe mode; empty otherwise.
        std::function<QString()> startError{};
        // The token the payload lookup is made with.
        std::function<ServiceAuth &()> auth{};
        std::function<std::shared_ptr<PayloadsRestClient>()> client{};
        // Where a failed token request is reported.
        std::function<void(const std::exception_ptr &)> reportError{};
        // Asks the operator to confirm the pairing.
        std::function<Navigator &()> navigator{};
        // Keeps the confirmed pairing across starts.
        std::function<void(const RootPayload &)> keepPairing{};
        // Connects and subscribes the paired display.
        std::function<ServiceTerminals &()> terminals{};
        // What a paired display shows next.
        std::function<QCoro::Task<void>()> showStatus{};
        // Where the lookup shows its progress and errors.
        RequestOutlets requests{};
    };

    explicit DialogConnectModel(Links links, QObject *parent = nullptr);
    ~DialogConnectModel() override;

    QString code() const { return m_code; }
    void setCode(const QString &code);
    bool wrongCode() const { return m_wrongCode; }
    bool canSubmit() const { return !m_code.isEmpty(); }
    QString startError() const { return m_startError; }
    bool isClosed() const { return m_closed; }
    // What a 404 of the payload lookup does.
    Q_INVOKABLE void setWrongCode(bool value);

    Q_INVOKABLE void submit();
    Q_INVOKABLE void close() { m_closed = true; }

    // The whole way from a code; `self` may close or go at any wait.
    static QCoro::Task<void> handleCode(QPointer<DialogConnectModel> self, QString code);

Q_SIGNALS:
    void codeChanged();
    void wrongCodeChanged();

protected:
    // A model its view declares is made before its links are known; they
    // come before any binding reads it.
    void setLinks(Links links);

private:
    static bool isOpen(const QPointer<DialogConnectModel> &self) { return self && !self->m_closed; }
    static QCoro::Task<void> onPayload(QPointer<DialogConnectModel> self, Links links, RootPayload payload);

    Links m_links;

    QString m_code;
    bool m_wrongCode = false;
    bool m_closed = false;
    QString m_startError;
};

} // namespace gs
