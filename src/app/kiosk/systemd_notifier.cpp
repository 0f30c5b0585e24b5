#include "systemd_notifier.h"

#include <QCoreApplication>

#include <QtGlobal>

#ifdef GS_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#include <unistd.h>
#endif

namespace gs {

SystemdNotifier::SystemdNotifier(Send send, QObject *parent) : QObject(parent), m_send(std::move(send))
{
    // The pings measure the UI thread's own event loop, so they run on a real
    // timer of this thread, never on a clock a test could stop.
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { deliver("WATCHDOG=1"); });
}

bool SystemdNotifier::isAvailable()
{
#ifdef GS_HAVE_SYSTEMD
    return true;
#else
    return false;
#endif
}

std::optional<Millis> SystemdNotifier::watchdogIntervalFrom(const QByteArray &usec, const QByteArray &pid, qint64 self, qint64 parent)
{
    bool ok = false;
    const qulonglong micros = usec.toULongLong(&ok);
    if (!ok || micros == 0)
        return std::nullopt;
    if (!pid.isEmpty()) {
        const qlonglong meant = pid.toLongLong(&ok);
        if (!ok || (meant != self && meant != parent))
            return std::nullopt;
    }
    return std::chrono::duration_cast<Millis>(std::chrono::microseconds(micros));
}

std::optional<Millis> SystemdNotifier::watchdogInterval()
{
#ifdef GS_HAVE_SYSTEMD
    uint64_t micros = 0;
    if (sd_watchdog_enabled(0, &micros) > 0 && micros > 0)
        return std::chrono::duration_cast<Millis>(std::chrono::microseconds(micros));
    // sd_watchdog_enabled only knows the main process; the compositor case is ours.
    return watchdogIntervalFrom(qgetenv("WATCHDOG_USEC"), qgetenv("WATCHDOG_PID"), ::getpid(), ::getppid());
#else
    return std::nullopt;
#endif
}

void SystemdNotifier::startWatchdog(std::optional<Millis> interval)
{
    if (!interval || interval->count() <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(std::max<Millis::rep>(1, interval->count() / 2));
}

void SystemdNotifier::claimMainProcess()
{
    deliver("MAINPID=" + QByteArray::number(QCoreApplication::applicationPid()));
}

void SystemdNotifier::notifyReady()
{
    if (m_ready)
        return;
    m_ready = true;
    deliver("READY=1");
    // The first ping goes with readiness: the interval counts from here.
    if (m_timer.isActive())
        deliver("WATCHDOG=1");
}

void SystemdNotifier::notifyStatus(const QString &text)
{
    deliver("STATUS=" + text.toUtf8());
}

void SystemdNotifier::notifyStopping()
{
    deliver("STOPPING=1");
}

void SystemdNotifier::deliver(const QByteArray &state)
{
    if (m_send) {
        m_send(state);
        return;
    }
#ifdef GS_HAVE_SYSTEMD
    // Without NOTIFY_SOCKET this returns at once.
    sd_notify(0, state.constData());
#endif
}

} // namespace gs
