import QtQuick
import GuestScreen as GS
import ".."
import "DesignedAction.js" as DesignedAction

// The designed outlined button.
HapticWidget {
    id: root

    property string text
    property color borderColor: GS.Design.colors["general"]
    property color textColor: GS.Design.colors["general"]
    property real buttonHeight: 50 * GS.Scale.h
    property var action
    property bool running: false

    implicitWidth: 200 * GS.Scale.w
    implicitHeight: buttonHeight

    onTapped: {
        if (running)
            return
        DesignedAction.run(action, function (busy) { root.running = busy })
    }

    Rectangle {
        objectName: "buttonSurface"
        width: root.width
        height: root.height
        radius: GS.Design.buttonBorderRadius
        color: "transparent"
        border.color: root.borderColor
        border.width: 1
        Text {
            anchors.centerIn: parent
            width: parent.width - 16
            height: parent.height - 2
            text: GS.Tr.upperIfDefault(root.text)
            color: root.textColor
            font: GS.Design.fonts[GS.Design.isClassic ? "small_2" : "medium"]
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
