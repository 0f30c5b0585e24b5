#pragma once

#include <QColor>
#include <QObject>
#include <QString>

namespace gs {

// Short notification line at the top of the screen; the view listens.
class ToolsFlushbar : public QObject {
    Q_OBJECT

public:
    static constexpr int kDisplayMs = 7000;

    void showError(const QString &text);
    void showMessage(const QString &text);
    QString lastText() const { return m_lastText; }

Q_SIGNALS:
    void shown(const QString &text, const QColor &color, int durationMs);

private:
    QString m_lastText;
};

} // namespace gs
