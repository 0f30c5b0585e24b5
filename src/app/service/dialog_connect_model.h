#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace gs {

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
    explicit DialogConnectModel(QObject *parent = nullptr);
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

private:
    static bool isOpen(const QPointer<DialogConnectModel> &self) { return self && !self->m_closed; }
    static QCoro::Task<void> onPayload(QPointer<DialogConnectModel> self, RootPayload payload);

    QString m_code;
    bool m_wrongCode = false;
    bool m_closed = false;
    QString m_startError;
};

} // namespace gs
