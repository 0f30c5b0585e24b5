import QtQuick

// A labelled on/off switch of the debug settings. `checked` shows the
// stored value; a tap asks for the other one through `toggled`.
Item {
    id: root

    property alias text: label.text
    property bool checked: false
    signal toggled(bool value)

    width: parent ? parent.width : 0
    implicitHeight: 40

    Text {
        id: label
        anchors.left: parent.left
        anchors.right: track.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        color: "white"
        font.pixelSize: 16
        wrapMode: Text.Wrap
    }
    Rectangle {
        id: track
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 30
        radius: height / 2
        color: root.checked ? "#D32F2F" : "#616161"
        Rectangle {
            x: root.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 12
            color: "white"
        }
    }
    TapHandler {
        onTapped: root.toggled(!root.checked)
    }
}
