import QtQuick
import GuestScreen as GS
import ".."

// A designed line: the preset's thickness and colour unless given.
Item {
    id: root

    property real margin: 0
    property var lineColor
    property real thickness: GS.Design.controls.dividerSize
    property bool vertical: false
    property bool emphasised: false

    readonly property color resolvedColor: lineColor !== undefined ? lineColor
                                         : emphasised ? GS.Design.controls.dividerEmphasised : GS.Design.controls.divider

    implicitWidth: vertical ? thickness + 2 * margin : 0
    implicitHeight: vertical ? 0 : thickness + 2 * margin

    Rectangle {
        objectName: "line"
        anchors.fill: parent
        anchors.margins: root.margin
        color: root.resolvedColor
    }
}
