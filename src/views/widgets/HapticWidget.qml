import QtQuick

// The press effect of every tappable control: the child shrinks to 0.95 in
// 100 ms, the tap action runs, and it grows back. Taps count on the whole
// area, transparent parts included. Desktops have no haptics, so the
// feedback calls are left out.
Item {
    id: root

    default property alias content: holder.data
    signal tapped()
    signal pressedDown()
    signal releasedUp()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        transformOrigin: Item.Center
    }

    SequentialAnimation {
        id: press
        NumberAnimation { target: holder; property: "scale"; to: 0.95; duration: 100 }
        ScriptAction {
            script: {
                release.start()
                root.tapped()
            }
        }
    }
    NumberAnimation { id: release; target: holder; property: "scale"; to: 1.0; duration: 100 }

    MouseArea {
        anchors.fill: parent
        onPressed: root.pressedDown()
        onReleased: root.releasedUp()
        onClicked: press.restart()
    }
}
