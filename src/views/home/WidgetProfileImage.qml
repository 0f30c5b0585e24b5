import QtQuick
import GuestScreen as GS

// The client's round photo through the image cache; the placeholder when
// there is no address or the photo fails.
Item {
    id: root

    readonly property var c: GS.Home.clientCard
    readonly property bool hasPhoto: c.photoUrl.length > 0
    readonly property bool placeholderShown: !hasPhoto || photo.status === GS.RoundImage.Error

    GS.RoundImage {
        id: photo
        objectName: "profilePhoto"
        anchors.fill: parent
        visible: root.hasPhoto && status === GS.RoundImage.Ready
        source: root.c.photoUrl
    }
    GS.RoundImage {
        objectName: "profilePlaceholder"
        anchors.fill: parent
        visible: root.placeholderShown
        source: visible ? root.c.placeholderSource : ""
        vector: root.c.placeholderSvg
        tint: root.c.placeholderTint
        fill: root.c.placeholderFill
    }
}
