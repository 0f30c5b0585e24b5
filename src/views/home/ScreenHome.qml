import QtQuick
import GuestScreen as GS

// The home screen. It grows its panels as the order views land.
Item {
    id: screen
    objectName: "screenHome"

    property bool renderMode: false

    // Brings the display into service once the first frame is on screen.
    Component.onCompleted: if (!renderMode) GS.Home.firstShown(Window.window)

    Rectangle {
        anchors.fill: parent
        color: "#000000"
    }
}
