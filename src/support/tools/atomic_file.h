#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

namespace gs {

// Files the display keeps across restarts are replaced whole or not at all:
// the new content goes to a temporary file in the same folder, reaches the
// disk, and is renamed over the old one, and the rename itself is made
// durable. A power cut at any point leaves the old file or the new one,
// never a torn one; at worst a temporary file is left beside it.
namespace atomicFile {

// Writes `bytes` to `path` that way, the file readable and writable by the
// user alone where the system has modes. False with `error` (the system's
// reason, never any of the bytes) when it could not; the old file is then
// untouched.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Makes a file created, renamed or replaced in the folder of `path` durable
// (Qt's own atomic writes sync the file, not its folder).
void syncFolderOf(const QString &path);

// Writes the settings out: QSettings writes aside, syncs the file to the
// disk and renames it over the old one (QSaveFile); the rename is then made
// durable too.
void sync(QSettings &settings);

// Removes what an interrupted write of `path` may have left beside it.
void removeLeftovers(const QString &path);

} // namespace atomicFile

} // namespace gs
