/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target, so a
 * reader meets the old content or the new. Outside Windows the order is write, fsync, close,
 * rename, then fsync of the folder; on Windows QSaveFile does the work. Settings get the same
 * folder step after their own sync.
 */
#include "atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#if defined(Q_OS_WIN)
#include <QSaveFile>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gs::atomicFile {

namespace {

// Ties write to removeLeftovers: a temporary "protected.key.tmp-XXXXXX", its X's filled in by
// mkostemp, matches the clean-up pattern "protected.key.tmp-*".
const QString kLeftoverInfix = QStringLiteral(".tmp-");

#if !defined(Q_OS_WIN)
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}
#endif

} // namespace

#if defined(Q_OS_WIN)

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes aside, flushes to the disk and replaces the file.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void syncFolderOf(const QString &)
{
    // NTFS journals the rename itself.
}

#else

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QByteArray temporary = QFile::encodeName(path + kLeftoverInfix) + "XXXXXX";
    // Made with mode 0600, so the content is never readable by others, not
    // even while it is written.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemReason();
        return false;
    }
    // The content must be on the disk before the rename, or a power cut could leave the final name
    // on incomplete data.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok && error)
        *error = systemReason();
    // Closed after a failure as well, but its error counts only when nothing failed before, so the
    // first reason stands.
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (error)
            *error = systemReason();
    }
    if (ok && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        if (error)
            *error = systemReason();
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolderOf(path);
    return true;
}

void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

#endif

void sync(QSettings &settings)
{
    settings.sync();
    syncFolderOf(settings.fileName());
}

void removeLeftovers(const QString &path)
{
    const QFileInfo info(path);
    QDir folder = info.absoluteDir();
    // Hidden is needed for targets whose name starts with a dot. The temporary file of a write
    // still running matches too, so the two must not overlap for one path.
    const QStringList names = folder.entryList({info.fileName() + kLeftoverInfix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        folder.remove(name);
}

} // namespace gs::atomicFile
