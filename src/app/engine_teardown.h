#pragma once

class QQmlEngine;

namespace gs {

// Ends a QML engine in the one order that leaves no picture load behind it:
// its windows and every item they hold go first, items that were only
// scheduled for deletion too, while the engine and its picture reader are
// still there to cancel their loads; then the engine itself, with its image
// providers and the reader; then whatever the engine left to delete later.
//
// Qt 6.4's picture reader, destroyed with a load still running, cancels the
// request and deletes it, but the picture's entry keeps pointing at it; the
// item that releases that picture afterwards (a deferred deletion, the
// shared picture store at exit) then writes into freed memory.
void destroyEngine(QQmlEngine *engine);

} // namespace gs
