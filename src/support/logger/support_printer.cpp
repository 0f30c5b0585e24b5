/*
 * Turns a log event into its one printed line: local time, level label, message and, when given,
 * the error text. The time is split by hand into seconds, milliseconds and microseconds, and only
 * the seconds go through the calendar conversion.
 */
#include "support_printer.h"

#include <QDateTime>
#include <limits>

namespace gs {

QString levelLabel(LogLevel level)
{
    switch (level) {
    case LogLevel::Trace: return QStringLiteral("[T]");
    case LogLevel::Debug: return QStringLiteral("[D]");
    case LogLevel::Info: return QStringLiteral("[I]");
    case LogLevel::Warning: return QStringLiteral("[W]");
    case LogLevel::Error: return QStringLiteral("[E]");
    case LogLevel::Fatal: return QStringLiteral("[FATAL]");
    }
    return QStringLiteral("[?]");
}

QString SupportPrinter::formatTime(std::chrono::system_clock::time_point time)
{
    return formatTime(std::chrono::time_point_cast<std::chrono::microseconds>(time));
}

QString SupportPrinter::formatTime(std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds> time)
{
    const qint64 us = time.time_since_epoch().count();
    // 1234567 us splits into second 1, milli 234 and micro 567, printed as .234567; 1234000 us
    // prints as .234.
    qint64 ms = us / 1000;
    int micro = int(us % 1000);
    // Division truncates toward zero, so times before 1970 can leave negative remainders. For -1
    // us, borrowing gives micro 999 and ms -1, then milli 999 and second -1.
    if (micro < 0) {
        micro += 1000;
        ms -= 1;
    }
    qint64 second = ms / 1000;
    int milli = int(ms % 1000);
    if (milli < 0) {
        milli += 1000;
        second -= 1;
    }
    // Converting to local time is the costly part of a log call; lines come
    // in bursts within the same second, so remember the last second's text.
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local QString cachedText;
    if (second != cachedSecond) {
        cachedText = QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        cachedSecond = second;
    }
    QString text;
    text.reserve(cachedText.size() + 7);
    text += cachedText;
    // The zeros end the string after three digits unless the microseconds fill the next three; the
    // last zero stays.
    char digits[8] = {'.', char('0' + milli / 100), char('0' + milli / 10 % 10), char('0' + milli % 10), 0, 0, 0, 0};
    if (micro != 0) {
        digits[4] = char('0' + micro / 100);
        digits[5] = char('0' + micro / 10 % 10);
        digits[6] = char('0' + micro % 10);
    }
    text += QLatin1String(digits);
    return text;
}

QStringList SupportPrinter::log(const LogEvent &event) const
{
    QString line = formatTime(event.time);
    line += QLatin1Char(' ');
    line += levelLabel(event.level);
    line += QLatin1Char(' ');
    line += event.message;
    // An error that is set but empty still prints the marker.
    if (event.error) {
        line += QStringLiteral("  ERROR: ");
        line += *event.error;
    }
    return {line};
}

} // namespace gs
