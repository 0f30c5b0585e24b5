#include "start_guard.h"

#include "tools/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace gs {

namespace {

constexpr auto kCountFile = "start_count";
constexpr auto kErrorFile = "last_error";

QByteArray readSmall(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Both files are a line or a few; anything longer is not ours.
    return file.read(64 * 1024);
}

class ErrorOutput final : public LogOutput {
public:
    explicit ErrorOutput(std::weak_ptr<StartGuard> guard) : m_guard(std::move(guard)) {}
    void output(const OutputEvent &event) override
    {
        if (auto guard = m_guard.lock())
            guard->recordError(event.origin);
    }

private:
    std::weak_ptr<StartGuard> m_guard;
};

} // namespace

StartGuard::StartGuard(QString folder) : m_folder(std::move(folder))
{
}

QString StartGuard::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/start");
}

QString StartGuard::path(const char *name) const
{
    return m_folder + QLatin1Char('/') + QLatin1String(name);
}

void StartGuard::write(const char *name, const QByteArray &content) const
{
    // Written whole or not at all: a crash while writing leaves the old count,
    // never a torn one. A folder that cannot be written means no counting,
    // and so never safe mode, rather than a display that cannot start.
    QDir().mkpath(m_folder);
    atomicFile::write(path(name), content);
}

void StartGuard::begin()
{
    // What a count write cut short by a power cut left beside the file.
    atomicFile::removeLeftovers(path(kCountFile));
    bool ok = false;
    const int stored = readSmall(path(kCountFile)).trimmed().toInt(&ok);
    m_unfinished = ok && stored > 0 ? stored : 0;
    m_safeMode = m_unfinished >= kCrashLimit;
    m_lastError = QString::fromUtf8(readSmall(path(kErrorFile))).trimmed();
    m_finished = false;
    // Saturates, so a box that has crash-looped for weeks still counts.
    write(kCountFile, QByteArray::number(std::min(m_unfinished + 1, 1000000)) + '\n');
}

bool StartGuard::takeSafeMode()
{
    if (!m_safeMode || m_safeModeTaken)
        return false;
    m_safeModeTaken = true;
    return true;
}

QString StartGuard::safeModeText() const
{
    if (!m_safeMode || m_finished)
        return {};
    QString text = QStringLiteral("Запуск прерывался %1 раз подряд").arg(m_unfinished);
    if (!m_lastError.isEmpty())
        text += QStringLiteral(". Последняя ошибка: ") + m_lastError;
    return text;
}

void StartGuard::onFirstFrame()
{
    if (m_settling || m_finished)
        return;
    m_settling = true;
    clock().schedule(kSettleTime, false, [alive = m_life.token(), this] {
        if (alive)
            finish();
    });
}

void StartGuard::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    write(kCountFile, "0\n");
    QFile::remove(path(kErrorFile));
}

void StartGuard::recordError(const LogEvent &event)
{
    if (m_finished || event.level < LogLevel::Error)
        return;
    QString text = event.message;
    if (event.error && !event.error->isEmpty())
        text += QStringLiteral(": ") + *event.error;
    // The line the log file already holds, so nothing here that the log
    // would not show. Written in place, without the count's flush to disk:
    // errors may come in bursts on the UI thread, and a torn line after a
    // crash still tells enough.
    QDir().mkpath(m_folder);
    QFile file(path(kErrorFile));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.left(2000).toUtf8() + '\n');
}

std::shared_ptr<LogOutput> StartGuard::errorOutput(std::weak_ptr<StartGuard> guard)
{
    return std::make_shared<ErrorOutput>(std::move(guard));
}

} // namespace gs
