/*
 * Decides whether a PIN is accepted, wrong or refused. check() asks remainingLock() first,
 * compares only when no lock runs, and takes the next lock from lockAfter(). The count outlives a
 * lock's end, so one more wrong PIN locks again at once.
 */
#include "settings_pin_guard.h"

#include "logger/logger.h"

namespace gs {

namespace {

QString secondsText(Millis wait)
{
    // Rounds up, so a running lock never reads as 0 s: 1 ms gives 1, 29001 ms gives 30.
    return QString::number((wait.count() + 999) / 1000);
}

} // namespace

std::optional<Millis> SettingsPinGuard::lockAfter(int wrong)
{
    if (wrong < kFreeAttempts)
        return std::nullopt;
    Millis lock = kFirstLock;
    // Five wrong PINs give 30 s, six 60 s, nine 480 s; ten reach 960 s and are cut to 900 s.
    // Stopping at the cap also keeps a large count from overflowing.
    for (int i = kFreeAttempts; i < wrong && lock < kLongestLock; ++i)
        lock *= 2;
    return std::min<Millis>(lock, kLongestLock);
}

std::optional<Millis> SettingsPinGuard::remainingLock() const
{
    if (!m_lockedUntil)
        return std::nullopt;
    const auto left = std::chrono::duration_cast<Millis>(*m_lockedUntil - clock().now());
    if (left <= Millis::zero())
        return std::nullopt;
    return left;
}

SettingsPinGuard::Answer SettingsPinGuard::check(const QString &entered, const QString &pin)
{
    // A refused attempt, even with the right PIN, neither raises the count nor extends the lock.
    if (const auto wait = remainingLock()) {
        // Neither the code nor its length goes to the log.
        logW(QStringLiteral("Ввод PIN-кода настроек отклонён: блокировка после ") + QString::number(m_wrong)
             + QStringLiteral(" неверных попыток подряд, осталось ") + secondsText(*wait) + QStringLiteral(" с"));
        return {Outcome::Refused, wait};
    }
    // The length test keeps an empty entry from matching an empty PIN.
    if (entered.size() == 4 && entered == pin) {
        m_wrong = 0;
        m_lockedUntil.reset();
        return {Outcome::Accepted, std::nullopt};
    }
    ++m_wrong;
    const auto lock = lockAfter(m_wrong);
    if (lock) {
        m_lockedUntil = clock().now() + *lock;
        logW(QStringLiteral("Неверный PIN-код настроек ") + QString::number(m_wrong) + QStringLiteral(" раз подряд: ввод заблокирован на ")
             + secondsText(*lock) + QStringLiteral(" с"));
    }
    return {Outcome::Wrong, lock};
}

} // namespace gs
