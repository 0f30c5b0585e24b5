#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace gs {

struct DialogParams {
    std::function<void()> onCancel;
    bool isCancelable = true;
    QString key;
};

// One blocking progress overlay shared by every operation under way: each
// operation holds an entry, and the overlay shows while any entry exists.
class ToolsProgressIndicator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY entriesChanged)
    Q_PROPERTY(bool cancelable READ isCancelable NOTIFY entriesChanged)

public:
    static constexpr int kHideDelayMs = 100;

    QString show(bool isCancelable = true, std::function<void()> onCancel = {});
    // Waits the hide delay, then removes every entry with that key.
    QCoro::Task<void> hide(QString key);

    const std::vector<DialogParams> &entries() const { return m_entries; }
    bool isVisible() const { return !m_entries.empty(); }
    // Whether the back action would cancel something: the oldest entry decides.
    bool isCancelable() const;
    // The back action on the overlay: the oldest entry, when cancelable, is
    // hidden and its cancel action runs; later entries wait their turn.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void entriesChanged();

private:
    std::vector<DialogParams> m_entries;
    quint64 m_next = 1;
};

} // namespace gs
