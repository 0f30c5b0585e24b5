import QtQuick
import QtQuick.Window
import GuestScreen as GS
import "widgets"

// The root window: landscape, full screen unless the developer asked for a
// window, with the home screen as its only page and, above every page, the
// alerts, the progress overlay and the notification line.
Window {
    id: root

    required property bool fullScreen
    // Drawn for a picture: nothing is brought into service, no network.
    property bool renderMode: false

    width: 1024
    height: 768
    minimumWidth: 320
    minimumHeight: 240
    visible: true
    visibility: fullScreen ? Window.FullScreen : Window.Windowed
    // Full screen, the guest sees the home screen only: under a Wayland
    // compositor that leaves decorations to its clients (cage does) or tiles
    // the window instead of making it full screen, Qt would otherwise draw
    // its own title bar and frame inside the output.
    flags: fullScreen ? (Qt.Window | Qt.FramelessWindowHint) : Qt.Window
    color: "black"
    title: "Guest Screen"

    // Design sizes follow the window: the scale re-measures on size and screen
    // changes. QtQuick has a Scale transform of its own, hence the qualifier.
    Component.onCompleted: GS.Scale.watch(root)

    // The inner application view: the home screen, and pages pushed over it,
    // under the developer's design mock-up when one is switched on.
    WidgetToolsFigma {
        anchors.fill: parent
        PageStack {
            id: pages
            anchors.fill: parent
            ScreenHome {
                anchors.fill: parent
                renderMode: root.renderMode
            }
            Component.onCompleted: ToolsNavigator.stack = pages
        }
    }
    DialogLayer {}
    ProgressOverlay {}
    Flushbar {}
}
