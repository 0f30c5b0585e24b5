import QtQuick

// The home screen. It grows its panels as the order views land.
Item {
    id: screen
    objectName: "screenHome"

    Rectangle {
        anchors.fill: parent
        color: "#000000"
    }
}
