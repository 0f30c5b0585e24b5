import QtQuick
import GuestScreen as GS
import ".."

// A designed SVG icon, tinted (source-in) with the given colour or the
// preset's icon colour.
Item {
    id: root

    property string asset
    property real iconWidth: 32
    property var iconColor
    signal tapped()

    readonly property color resolvedColor: iconColor !== undefined ? iconColor : GS.Design.controls.icon

    implicitWidth: iconWidth
    implicitHeight: iconWidth

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(Math.ceil(root.width), Math.ceil(root.height))
        source: root.asset.length > 0 ? GS.Icons.tinted(root.asset, root.resolvedColor) : ""
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
