import QtQuick
import GuestScreen as GS

// A round white icon button of the developer pages.
Item {
    id: root

    property string asset
    signal tapped()

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "#303030"
    }
    Image {
        anchors.centerIn: parent
        width: 24
        height: 24
        sourceSize: Qt.size(24, 24)
        source: GS.Icons.tinted(root.asset, "white")
    }
    TapHandler {
        onTapped: root.tapped()
    }
}
