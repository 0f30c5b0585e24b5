/*
 * Runs callbacks after a window's swapped frames through a queued connection that cuts itself; the
 * one-shot form is the repeating one with a step that succeeds at once.
 */
#include "frame_hooks.h"

#include <QQuickWindow>

#include <memory>

namespace gs {

void untilFrameSwapped(QQuickWindow *window, QObject *context, std::function<bool()> step)
{
    struct State {
        QMetaObject::Connection connection;
        // Set while `step` runs and once it has returned true.
        bool held = false;
    };
    // Shared because the lambda is built before connect returns the connection it must cut.
    auto state = std::make_shared<State>();
    state->connection = QObject::connect(window, &QQuickWindow::frameSwapped, context, [state, step = std::move(step)] {
        if (state->held)
            return;
        // Set before the call, so a nested event loop inside `step` cannot enter it again.
        state->held = true;
        if (!step()) {
            state->held = false;
            return;
        }
        QObject::disconnect(state->connection);
    }, Qt::QueuedConnection);
}

void afterNextFrame(QQuickWindow *window, QObject *context, std::function<void()> then)
{
    untilFrameSwapped(window, context, [then = std::move(then)] {
        then();
        return true;
    });
}

} // namespace gs
