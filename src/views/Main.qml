import QtQuick
import QtQuick.Window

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

    ScreenHome {
        anchors.fill: parent
    }
}
