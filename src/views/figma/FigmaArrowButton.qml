import QtQuick
import GuestScreen as GS

// An arrow of the mock-up's panel: pressed and released, turned from the
// icon's own left-pointing arrow.
Item {
    id: arrow

    required property color tint
    // Degrees from the icon's own left-pointing arrow.
    property real turn: 0
    signal pressed()
    signal released()

    width: 40
    height: 40
    Image {
        anchors.centerIn: parent
        width: 24
        height: 24
        sourceSize: Qt.size(24, 24)
        rotation: arrow.turn
        source: GS.Icons.tinted("assets/icons/arrow_back.svg", arrow.tint)
    }
    MouseArea {
        anchors.fill: parent
        onPressed: arrow.pressed()
        onReleased: arrow.released()
        onCanceled: arrow.released()
    }
}
