import QtQuick
import GuestScreen as GS
import ".."

// A designed line: the preset's thickness and colour unless given.
Item {
    id: root

    property real margin: 0
    property var lineColor
    property real thickness: GS.Design.dividerSize
    property bool vertical: false
    property bool emphasised: false

    readonly property color resolvedColor: lineColor !== undefined ? lineColor
                                         : GS.Design.isBasic ? GS.Design.colors["basic_2"]
                                         : GS.Design.isClassic ? GS.Design.colors["secondary"]
                                         : (emphasised ? GS.Design.colors["basic_3"] : GS.Design.colors["basic_2"])

    implicitWidth: vertical ? thickness + 2 * margin : 0
    implicitHeight: vertical ? 0 : thickness + 2 * margin

    Rectangle {
        objectName: "line"
        anchors.fill: parent
        anchors.margins: root.margin
        color: root.resolvedColor
    }
}
