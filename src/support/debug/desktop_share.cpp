/*
 * Saves a text as a file and reports the outcome through the clipboard, the log and the
 * notification line. shareText takes its target from folder(), which prefers the process-wide
 * override over the documents location, and writes through writeText.
 */
#include "desktop_share.h"

#include "logger/logger.h"
#include "tools/tools_flushbar.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace gs {

namespace {

std::optional<QString> &folderOverride()
{
    static std::optional<QString> folder;
    return folder;
}

void notify(ToolsFlushbar *bar, const QString &text, bool error)
{
    if (!bar)
        return;
    error ? bar->showError(text) : bar->showMessage(text);
}

void toClipboard(const QString &text)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

QString DesktopShare::folder()
{
    if (folderOverride())
        return *folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void DesktopShare::setFolderOverride(std::optional<QString> folder)
{
    folderOverride() = std::move(folder);
}

QString DesktopShare::sharedText(const QString &path)
{
    return QStringLiteral("Файл сохранён, путь скопирован: ") + path;
}

bool DesktopShare::writeText(const QString &path, const QString &text)
{
    // A half-written file never replaces the one before.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write needs no check: QSaveFile remembers a failed write and commit then
    // returns false.
    file.write(text.toUtf8());
    return file.commit();
}

std::optional<QString> DesktopShare::shareText(const QString &text, const QString &fileName, ToolsFlushbar *bar)
{
    const QString dir = folder();
    const QString path = QDir(dir).filePath(fileName);
    // The order matters: an empty folder would make the path relative to the working directory,
    // and mkpath must create missing parents before the write.
    if (dir.isEmpty() || !QDir().mkpath(dir) || !writeText(path, text)) {
        logE(QStringLiteral("Не удалось сохранить файл ") + path);
        notify(bar, QStringLiteral("Не удалось сохранить файл ") + fileName, true);
        return std::nullopt;
    }
    // Reached only after a successful write, so a failure leaves the clipboard as it was.
    toClipboard(path);
    notify(bar, sharedText(path), false);
    return path;
}

void DesktopShare::copy(const QString &text, ToolsFlushbar *bar)
{
    toClipboard(text);
    notify(bar, QString::fromUtf8(kCopied), false);
}

} // namespace gs
