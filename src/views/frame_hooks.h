#pragma once

#include <functional>

class QObject;
class QQuickWindow;

namespace gs {

// Calls `step` on the UI thread after each frame `window` swaps, until it
// returns true; never again after that, not even for a frame whose call was
// already queued (a threaded render loop swaps on its own thread and can
// queue the next frame's call before this one runs). Ends with `context`.
void untilFrameSwapped(QQuickWindow *window, QObject *context, std::function<bool()> step);

// `then` once, after the next frame `window` swaps.
void afterNextFrame(QQuickWindow *window, QObject *context, std::function<void()> then);

} // namespace gs
