import QtQuick

// The picture of a dish without one: the packaged dish drawing at the given
// width, or the design's own placeholder covering the space.
Item {
    id: root

    property var picture

    Image {
        anchors.fill: parent
        source: root.picture && root.width > 0 ? root.picture.source : ""
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignHCenter
        verticalAlignment: Image.AlignVCenter
        sourceSize.width: root.width
        asynchronous: true
    }
}
