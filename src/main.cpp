/*
 * Starts the application; the result of gs::launch becomes the exit code.
 */
#include "views/launcher.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(GuestScreenPlugin)

int main(int argc, char *argv[])
{
    return gs::launch(argc, argv, QStringLiteral(GS_VERSION));
}
