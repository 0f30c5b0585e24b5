#pragma once

#include "logger/log_event.h"
#include "utils/clock.h"

#include <QString>
#include <memory>
#include <optional>
#include "utils/life_guard.h"

namespace gs {

// Tells a display that keeps dying while it starts from one that merely
// restarts. Each start is counted in a small file of the state folder; the
// count goes back to zero once the start is over: the first frame was drawn
// and the display then ran for `kSettleTime`, or it quit cleanly (a stop by
// the service manager or the operator is no crash). A start that finds
// `kCrashLimit` unfinished starts before it runs in safe mode: no automatic
// connection with the stored pairing, the connect dialog instead, with the
// last error logged by the starts that failed.
class StartGuard {
public:
    static constexpr int kCrashLimit = 5;
    static constexpr Millis kSettleTime{60000};

    // The folder holds "start_count" and "last_error"; it is made if missing.
    explicit StartGuard(QString folder);
    // The per-user data folder.
    static QString defaultFolder();

    // Counts this start; decides safe mode from the starts before it.
    void begin();
    int unfinishedStarts() const { return m_unfinished; }
    bool isSafeMode() const { return m_safeMode; }
    // True once, for the first caller that acts on safe mode.
    bool takeSafeMode();
    // What the connect dialog shows in safe mode, until the start is over.
    QString safeModeText() const;
    QString lastError() const { return m_lastError; }

    // The first frame is on screen: the start is over `kSettleTime` later
    // (on the registry's clock).
    void onFirstFrame();
    // The start is over: the count goes back to zero and the error with it.
    void finish();
    bool isFinished() const { return m_finished; }

    // Keeps the latest error while the start is not over.
    void recordError(const LogEvent &event);
    // A log output that hands error events to the guard.
    static std::shared_ptr<LogOutput> errorOutput(std::weak_ptr<StartGuard> guard);

private:
    QString path(const char *name) const;
    void write(const char *name, const QByteArray &content) const;

    QString m_folder;
    int m_unfinished = 0;
    bool m_safeMode = false;
    bool m_safeModeTaken = false;
    bool m_finished = false;
    bool m_settling = false;
    QString m_lastError;
    LifeGuard m_life;
};

} // namespace gs
