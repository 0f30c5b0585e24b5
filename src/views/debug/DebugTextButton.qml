import QtQuick

// A small text button of the developer pages: white on dark grey.
Rectangle {
    id: root

    property alias text: label.text
    signal tapped()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 32
    radius: 4
    color: "#424242"

    Text {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 14
    }
    TapHandler {
        onTapped: root.tapped()
    }
}
