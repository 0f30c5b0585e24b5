import QtQuick
import GuestScreen as GS
import ".."
import "DesignedAction.js" as DesignedAction

// The designed outlined button.
HapticWidget {
    id: root

    property string text
    property color borderColor: GS.Design.button.outline
    property color textColor: GS.Design.button.outline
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
        radius: GS.Design.button.radius
        color: "transparent"
        border.color: root.borderColor
        border.width: 1
        DesignedText {
            objectName: "buttonLabel"
            anchors.centerIn: parent
            width: parent.width - 16
            height: parent.height - 2
            textStyle: GS.Design.button.labelStyle
            // The caller names the colour; the style gives the rest.
            color: root.textColor
            label: root.text
            caps: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
