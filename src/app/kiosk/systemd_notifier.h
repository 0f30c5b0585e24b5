#pragma once

#include "utils/clock.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace gs {

// Tells the service manager that the display is up and that its UI thread
// still turns: "READY=1" once after the first frame, then "WATCHDOG=1" from
// the UI thread's event loop at half the watchdog interval, so a frozen UI
// misses its pings and is restarted. Outside systemd (no NOTIFY_SOCKET) every
// call is a no-op; a build without libsystemd never notifies.
class SystemdNotifier : public QObject {
    Q_OBJECT

public:
    using Send = std::function<void(const QByteArray &state)>;

    // `send` delivers a state line; the default is sd_notify.
    explicit SystemdNotifier(Send send = {}, QObject *parent = nullptr);

    // The service's watchdog interval, when it has one meant for this process.
    static std::optional<Millis> watchdogInterval();
    // The rule behind it: WATCHDOG_USEC names the interval; WATCHDOG_PID, when
    // set, names the process meant. Under the kiosk compositor the service's
    // main process is the compositor, which started the display: its pings
    // count for the service too (the unit accepts them from any process).
    static std::optional<Millis> watchdogIntervalFrom(const QByteArray &usec, const QByteArray &pid, qint64 self, qint64 parent);
    static bool isAvailable();

    // Pings every half `interval` from now on (none: no pings).
    void startWatchdog(std::optional<Millis> interval);
    bool isWatching() const { return m_timer.isActive(); }
    // "MAINPID=<this process>": under the kiosk compositor the service's main
    // process is the compositor; claimed by the display, a stop's SIGTERM
    // (KillMode=mixed) reaches the display first, which quits cleanly, and
    // the compositor ends with its only client, instead of the compositor
    // going first and taking the display down as if it had crashed.
    void claimMainProcess();
    // "READY=1", once.
    void notifyReady();
    // "STATUS=<text>": what `systemctl status` shows the operator.
    void notifyStatus(const QString &text);
    // "STOPPING=1", so a clean exit is not taken for a crash.
    void notifyStopping();

private:
    void deliver(const QByteArray &state);

    Send m_send;
    QTimer m_timer;
    bool m_ready = false;
};

} // namespace gs
