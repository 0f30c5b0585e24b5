import QtQuick
import GuestScreen as GS

// The picture of a dish without one: the packaged dish drawing at the given
// width, or the design's own placeholder covering the space.
Item {
    id: root

    property var picture

    Image {
        anchors.fill: parent
        source: root.picture && root.width > 0 ? root.picture.source : ""
        // The packaged drawing fits the width; the design's own covers the space.
        fillMode: root.picture && root.picture.configured ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        horizontalAlignment: Image.AlignHCenter
        verticalAlignment: Image.AlignVCenter
        sourceSize.width: root.width
        sourceSize.height: root.picture && root.picture.configured ? root.height : 0
        asynchronous: true
        cache: GS.Promo.sharedPictures
    }
}
