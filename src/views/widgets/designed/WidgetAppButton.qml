import QtQuick
import GuestScreen as GS
import ".."
import "DesignedAction.js" as DesignedAction

// The designed main button. Colours, border, radius and label follow the
// active preset and the brand's button settings; a tap is ignored while
// disabled and while the previous tap's action still runs.
HapticWidget {
    id: root

    property string text
    property real buttonHeight: 50 * GS.Scale.h
    // Called on a tap; may return a promise, which keeps the button busy.
    property var action
    property bool running: false

    readonly property var colors: GS.Design.colors
    readonly property color fillColor: GS.Design.isBasic ? (enabled ? colors["general"] : colors["basic_1"])
                                     : GS.Design.isClassic ? (enabled ? colors["general"] : colors["secondary"])
                                     : (enabled ? colors["secondary"] : colors["dark_1"])
    readonly property color labelColor: GS.Design.buttonPrimaryTextColor !== undefined ? GS.Design.buttonPrimaryTextColor
                                      : GS.Design.isBasic ? (enabled ? colors["basic_1"] : colors["basic_2"])
                                      : GS.Design.isClassic ? colors["basic_3"]
                                      : (GS.Design.isDark ? colors["basic_1"] : colors["basic_3"])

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
        radius: GS.Design.buttonBorderRadius
        color: root.fillColor
        border.color: root.fillColor
        border.width: GS.Design.dividerSize
        Behavior on color { ColorAnimation { duration: 200 } }

        Item {
            objectName: "entrance"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            Text {
                anchors.fill: parent
                visible: root.text.length > 0
                text: GS.Tr.upperIfDefault(root.text)
                color: root.labelColor
                font: GS.Design.fonts[GS.Design.isClassic ? "small_2" : "medium"]
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        // Modern veils a disabled button.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: GS.Design.isModern && !root.enabled
            color: Qt.rgba(root.colors["plain_1"].r, root.colors["plain_1"].g, root.colors["plain_1"].b, 26 / 255)
        }
    }
}
