import QtQuick

// The developer pages' search field: white on dark grey, hint "Поиск".
Rectangle {
    id: root

    property alias text: input.text
    property alias inputItem: input

    implicitHeight: 40
    radius: 6
    color: "#303030"

    TextInput {
        id: input
        objectName: "debugSearchInput"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        verticalAlignment: TextInput.AlignVCenter
        color: "white"
        font.pixelSize: 16
        clip: true
        selectByMouse: true
    }
    Text {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0
        text: "Поиск"
        color: "#9E9E9E"
        font.pixelSize: 16
    }
}
