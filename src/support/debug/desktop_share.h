#pragma once

#include <QString>
#include <optional>

namespace gs {

class ToolsFlushbar;

// Sharing, as a desktop does it: the text is written to a file of the
// documents folder (replacing it), the file's path goes onto the clipboard,
// and the notification line (`bar`, where there is one) says so. Copying puts
// the text itself there.
class DesktopShare {
public:
    // The file's path, or nothing when it could not be written (the
    // notification line then shows the error).
    static std::optional<QString> shareText(const QString &text, const QString &fileName, ToolsFlushbar *bar);
    // Writes `text` to `path`, replacing it; false when it cannot.
    static bool writeText(const QString &path, const QString &text);
    static void copy(const QString &text, ToolsFlushbar *bar);

    // The per-user documents folder; tests point it into a temporary folder.
    static QString folder();
    static void setFolderOverride(std::optional<QString> folder);

    static QString sharedText(const QString &path);
    static constexpr auto kCopied = "Скопировано";
};

} // namespace gs
