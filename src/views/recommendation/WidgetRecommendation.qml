import QtQuick
import GuestScreen as GS
import "../widgets"
import "../widgets/designed"

// One recommended dish: picture, name, size and price, laid out in card
// units (the card's width / 176). The name joins the carousel's size group,
// so every name of the carousel is set at the size the longest one needs.
Item {
    id: root

    property var card
    property var sizeGroup
    // The colour around the card, for its rounded corners.
    property color behind: "transparent"
    readonly property real u: width / 176
    readonly property var insets: GS.Promo.dishInsets(card.single, width)
    readonly property bool hasImage: card.imageSource.length > 0

    implicitHeight: width * card.aspect

    Rectangle {
        anchors.fill: parent
        radius: root.card.radius
        color: root.card.fill
        clip: true

        Item {
            id: pictureBox
            width: parent.width
            height: 135 * root.u
            Image {
                id: picture
                objectName: "dishPicture"
                anchors.fill: parent
                visible: status === Image.Ready
                source: width > 0 && height > 0 ? root.card.imageSource : ""
                fillMode: root.card.cover ? Image.PreserveAspectCrop : Image.PreserveAspectFit
                sourceSize.width: Math.ceil(width)
                sourceSize.height: Math.ceil(height)
                asynchronous: true
                cache: GS.Promo.sharedPictures
            }
            WidgetShimmerPlaceholder {
                visible: picture.status === Image.Loading
                boxHeight: parent.height
            }
            WidgetDishPlaceholder {
                objectName: "dishPlaceholder"
                anchors.fill: parent
                visible: !root.hasImage || picture.status === Image.Error
                picture: visible ? root.card.placeholder : undefined
            }
        }

        Item {
            x: root.insets.side
            y: pictureBox.height + root.insets.top
            width: parent.width - 2 * root.insets.side
            height: parent.height - y - root.insets.bottom

            DesignedText {
                id: name
                objectName: "dishName"
                width: parent.width
                height: parent.height - row.height - root.insets.gap
                textStyle: root.sizeGroup ? GS.Promo.sized(root.card.nameLook, root.sizeGroup.size) : root.card.nameLook
                label: root.card.name
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                onWidthChanged: root.joinGroup()
                onHeightChanged: root.joinGroup()
            }
            Row {
                id: row
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 5
                DesignedText {
                    id: sizeText
                    objectName: "dishSize"
                    visible: root.card.sizeText.length > 0
                    textStyle: GS.Promo.dishText(root.card.sizeLook, root.u)
                    label: root.card.sizeText
                }
                Item {
                    width: row.width - (sizeText.visible ? sizeText.width + row.spacing : 0)
                    height: price.height
                    Row {
                        anchors.right: parent.right
                        DesignedText {
                            id: price
                            objectName: "dishPrice"
                            textStyle: GS.Promo.dishText(root.card.priceLook, root.u)
                            label: root.card.price
                        }
                        DesignedText {
                            objectName: "dishCurrency"
                            textStyle: GS.Promo.dishText(root.card.signLook, root.u)
                            label: root.card.sign
                        }
                    }
                }
            }
        }
    }

    GS.CornerMask {
        anchors.fill: parent
        radius: root.card.radius
        color: root.behind
    }

    function joinGroup() {
        // The card's and the name's widths settle in either order.
        if (sizeGroup && name.width > 0 && name.height > 0 && width > 0)
            sizeGroup.setMember(root, card.name, card.nameLook, name.width, name.height, 12 * width / 176)
    }
    onCardChanged: joinGroup()
    onWidthChanged: joinGroup()
    Component.onDestruction: if (sizeGroup) sizeGroup.removeMember(root)
}
