import QtQuick
import GuestScreen as GS
import ".."
import "DesignedAction.js" as DesignedAction

// The designed main button. Colours, border, radius and label follow the
// active design (Design.button); a tap is ignored while disabled and while
// the previous tap's action still runs.
HapticWidget {
    id: root

    property string text
    property real buttonHeight: 50 * GS.Scale.h
    // Called on a tap; may return a promise, which keeps the button busy.
    property var action
    property bool running: false

    readonly property var look: GS.Design.button
    readonly property color fillColor: enabled ? look.fill : look.fillDisabled

    implicitWidth: 200 * GS.Scale.w
    implicitHeight: buttonHeight

    onTapped: {
        if (!enabled || running)
            return
        DesignedAction.run(action, function (busy) { root.running = busy })
    }

    Rectangle {
        id: surface
        objectName: "buttonSurface"
        width: root.width
        height: root.height
        radius: root.look.radius
        color: root.fillColor
        border.color: root.fillColor
        border.width: root.look.borderWidth
        Behavior on color { ColorAnimation { duration: 200 } }

        Item {
            objectName: "entrance"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            DesignedText {
                objectName: "buttonLabel"
                anchors.fill: parent
                visible: root.text.length > 0
                textStyle: root.enabled ? root.look.labelStyle : root.look.labelStyleDisabled
                label: root.text
                caps: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        // Modern veils a disabled button; other presets' veil is transparent.
        Rectangle {
            objectName: "buttonVeil"
            anchors.fill: parent
            radius: parent.radius
            visible: !root.enabled && root.look.veil.a > 0
            color: root.look.veil
        }
    }
}
