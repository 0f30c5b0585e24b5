#pragma once

#include "app.h"
#include "views/render/render_tool.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace gs {

// What the command line asks of the program.
struct CommandLine {
    std::optional<QString> settingsFile;
    // The pairing payload, when one is given.
    QStringList positional;
    AppOptions app;
    // One picture (--render), every picture (--gallery), or the display
    // writing a picture of every context it shows (--record).
    std::optional<RenderOptions> render;
    std::optional<QString> gallery;
    // The states the gallery draws; all when empty.
    QStringList galleryStates;
    // The gallery also audits every picture's scene (--audit).
    bool galleryAudit = false;
    std::optional<QString> recordFolder;
};

// A command line the program cannot follow; `message` is for the user.
struct UsageError {
    QString message;
};

// Reads the program's arguments (the program's name first). --help and
// --version, and an option the program does not know, answer and end the
// program here, as QCommandLineParser does.
CommandLine readCommandLine(const QStringList &arguments);

// The whole program: the command line and the settings, then the display,
// a picture or the gallery; returns the exit code.
int launch(int argc, char *argv[], const QString &version);

} // namespace gs
