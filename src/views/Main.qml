import QtQuick
import QtQuick.Window
import GuestScreen as GS

// The root window: landscape, full screen unless the developer asked for a
// window, with the home screen as its only page.
Window {
    id: root

    required property bool fullScreen

    width: 1024
    height: 768
    minimumWidth: 320
    minimumHeight: 240
    visible: true
    visibility: fullScreen ? Window.FullScreen : Window.Windowed
    color: "black"
    title: "Guest Screen"

    // Design sizes follow the window: the scale re-measures on size and screen
    // changes. QtQuick has a Scale transform of its own, hence the qualifier.
    Component.onCompleted: GS.Scale.watch(root)

    ScreenHome {
        anchors.fill: parent
    }
}
