import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// One promotion card. Its shape comes decided: "plain" (picture, tags and
// name), "framed" (toned picture inside thin lines) or "marked" (darkened
// picture inside corner marks). The picture goes through the image cache;
// while it loads the shimmer stands in, and when it fails the stub does
// and the promotion leaves the carousel from the next frame on.
Item {
    id: root

    property var card
    readonly property bool plain: card.layout === GS.PromoKind.Plain
    readonly property bool framed: card.layout === GS.PromoKind.Framed
    readonly property bool marked: card.layout === GS.PromoKind.Marked
    readonly property bool hasImage: card.imageUrl.length > 0
    readonly property bool failed: !hasImage || picture.status === Image.Error

    Accessible.name: card.name

    component Tag: Rectangle {
        property var tag
        height: root.card.tagHeight
        width: label.implicitWidth + (root.marked ? 20 : root.plain ? 10 * GS.Scale.w : 10)
        radius: root.card.tagRadius
        color: tag.fill
        border.width: root.card.tagBorder
        border.color: tag.border
        DesignedText {
            id: label
            objectName: "promoTag"
            x: root.marked ? 10 : root.plain ? 5 * GS.Scale.w : 5
            anchors.verticalCenter: root.marked ? undefined : parent.verticalCenter
            y: root.marked ? 6 : 0
            width: root.marked ? Math.min(implicitWidth, root.width - 80) : implicitWidth
            textStyle: tag.look
            label: tag.text
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.card.fill
    }
    Item {
        id: pictureBox
        anchors.fill: parent
        anchors.margins: root.marked ? 10 : 0
        Image {
            id: picture
            objectName: "promoPicture"
            anchors.fill: parent
            visible: status === Image.Ready
            source: width > 0 ? root.card.imageUrl : ""
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignBottom
            horizontalAlignment: Image.AlignHCenter
            sourceSize.width: width
            asynchronous: true
            cache: GS.Promo.sharedPictures
            onStatusChanged: {
                if (status === Image.Error)
                    GS.Promo.imageFailed(root.card.imageUrl, "the picture could not be loaded")
            }
        }
        WidgetShimmerPlaceholder {
            visible: picture.status === Image.Loading
            boxHeight: parent.height
        }
        WidgetPromoStub {
            objectName: "promoStub"
            anchors.fill: parent
            visible: root.failed
            picture: visible ? root.card.stub : undefined
        }
    }
    WidgetPromoImageToneClassic {
        visible: root.framed
        anchors.fill: parent
        base: root.card.toneBase
        gradientColor: root.card.toneGradient
    }
    // The darkening under the modern name: black at the top, fading out
    // below it, never lighter behind the name than the name needs.
    Rectangle {
        id: darkening
        visible: root.marked
        readonly property real nameBottom: markedContent.height
        readonly property real hold: Math.min(1, nameBottom / Math.max(1, height))
        x: 10
        y: 10
        width: parent.width - 20
        height: Math.max((parent.height - 20) * 63 / 110, nameBottom + 60 * GS.Scale.h)
        gradient: Gradient {
            GradientStop { position: 0.0; color: "black" }
            GradientStop {
                position: darkening.hold
                color: Qt.rgba(0, 0, 0, Math.max(root.card.darkening.a, 1 - darkening.hold))
            }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    // Thin frame lines (framed).
    Item {
        visible: root.framed
        anchors.fill: parent
        Rectangle { x: 20 * GS.Scale.w; y: 20 * GS.Scale.h; width: parent.width - 40 * GS.Scale.w; height: 1.5 * GS.Scale.h; color: root.card.frame }
        Rectangle { x: 20 * GS.Scale.w; y: 20 * GS.Scale.h; width: 1.5 * GS.Scale.w; height: parent.height - 40 * GS.Scale.h; color: root.card.frame }
        Rectangle { x: parent.width - 20 * GS.Scale.w - width; y: 20 * GS.Scale.h; width: 1.5 * GS.Scale.w; height: parent.height - 40 * GS.Scale.h; color: root.card.frame }
        Rectangle { x: 20 * GS.Scale.w; y: parent.height - 20 * GS.Scale.h - height; width: 100 * GS.Scale.w; height: 1.5 * GS.Scale.h; color: root.card.frame }
        Rectangle { x: parent.width - 20 - width; y: parent.height - 20 - height; width: 100 * GS.Scale.w; height: 1.5 * GS.Scale.h; color: root.card.frame }
    }
    // Corner marks (marked).
    Item {
        visible: root.marked
        anchors.fill: parent
        Rectangle { width: 45; height: 2; color: root.card.frame }
        Rectangle { x: parent.width - width; width: 45; height: 2; color: root.card.frame }
        Rectangle { width: 2; height: parent.height; color: root.card.frame }
        Rectangle { x: parent.width - width; width: 2; height: parent.height; color: root.card.frame }
        Rectangle { y: parent.height - height; width: 20; height: 1.5; color: root.card.frame }
        Rectangle { x: parent.width - width; y: parent.height - height; width: 20; height: 2; color: root.card.frame }
    }

    // The veil under the plain card's tags and name, whole behind the name
    // and fading out below it.
    Rectangle {
        id: plainScrim
        visible: root.plain
        readonly property real solid: plainContent.y + plainName.y + Math.min(plainName.height, plainName.implicitHeight)
                                      + 10 * GS.Scale.h
        readonly property real fade: 40 * GS.Scale.h
        width: parent.width
        height: Math.min(root.height, solid + fade)
        gradient: Gradient {
            GradientStop { position: 0.0; color: root.card.scrim }
            GradientStop { position: Math.min(1, plainScrim.solid / Math.max(1, plainScrim.height)); color: root.card.scrim }
            GradientStop { position: 1.0; color: Qt.rgba(root.card.scrim.r, root.card.scrim.g, root.card.scrim.b, 0) }
        }
    }

    // The veil behind the framed card's name, fading out above and below it.
    Rectangle {
        id: framedScrim
        visible: root.framed
        readonly property real fade: 30 * GS.Scale.h
        readonly property real shown: Math.min(framedName.height, framedName.implicitHeight)
        y: framedName.y - fade
        width: parent.width
        height: shown + 2 * fade
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(root.card.scrim.r, root.card.scrim.g, root.card.scrim.b, 0) }
            GradientStop { position: framedScrim.fade / Math.max(1, framedScrim.height); color: root.card.scrim }
            GradientStop { position: 1 - framedScrim.fade / Math.max(1, framedScrim.height); color: root.card.scrim }
            GradientStop { position: 1.0; color: Qt.rgba(root.card.scrim.r, root.card.scrim.g, root.card.scrim.b, 0) }
        }
    }

    // Content of the plain card: tags, then the name in the free height.
    Column {
        id: plainContent
        visible: root.plain
        x: 20 * GS.Scale.w
        y: 20 * GS.Scale.h
        width: parent.width - 40 * GS.Scale.w
        spacing: 10 * GS.Scale.h
        Row {
            id: plainTags
            spacing: 5 * GS.Scale.w
            Repeater {
                model: root.plain ? root.card.tags : []
                Tag { tag: modelData }
            }
        }
        GS.WidgetPromoName {
            id: plainName
            objectName: "promoName"
            width: parent.width
            height: root.height - 20 * GS.Scale.h - plainTags.height - 10 * GS.Scale.h - 20 - (root.card.single ? 0 : 40)
            view: root.plain ? root.card.nameView : undefined
        }
    }

    // Content of the framed card: tags at the right, the name centred below.
    Item {
        visible: root.framed
        x: 20 * GS.Scale.w
        width: parent.width - 40 * GS.Scale.w
        height: parent.height
        Row {
            id: framedTags
            y: 30 * GS.Scale.h + 5 * GS.Scale.h
            anchors.right: parent.right
            anchors.rightMargin: 15
            spacing: 5 * GS.Scale.w
            Repeater {
                model: root.framed ? root.card.tags : []
                Tag { tag: modelData }
            }
        }
        GS.WidgetPromoName {
            id: framedName
            objectName: "promoName"
            x: 25
            y: framedTags.y + framedTags.height + 25 * GS.Scale.h
            width: parent.width - 50
            height: parent.height - y - 20 * GS.Scale.h
            view: root.framed ? root.card.nameView : undefined
        }
    }

    // Content of the marked card: the name, then the tags in a column.
    Column {
        id: markedContent
        visible: root.marked
        x: 20
        y: 10
        width: parent.width - 40
        spacing: 10
        GS.WidgetPromoName {
            objectName: "promoName"
            x: 35
            width: parent.width - 70
            height: implicitHeight
            fitHeight: root.height * 0.4
            view: root.marked ? root.card.nameView : undefined
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 5
            Repeater {
                model: root.marked ? root.card.tags : []
                Tag {
                    anchors.horizontalCenter: parent.horizontalCenter
                    tag: modelData
                }
            }
        }
    }
}
