/*
 * Runs the QML test cases as suite "views", prepared by QuickSetup.
 */
#include "quick_setup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(GuestScreenPlugin)

QUICK_TEST_MAIN_WITH_SETUP(views, QuickSetup)

#include "tst_quick.moc"
