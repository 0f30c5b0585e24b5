import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// A product's row: its name taking the free width, then its quantity and
// price unless only the name is shown.
Item {
    id: root

    property string name
    property string quantity
    property string price
    property bool nameOnly: false
    property real topPadding: 0

    readonly property var looks: GS.Home.looks
    readonly property real gap: 10 * GS.Scale.w

    implicitHeight: topPadding + Math.max(nameText.implicitHeight, nameOnly ? 0 : priceBox.implicitHeight)

    DesignedText {
        id: nameText
        objectName: "productName"
        y: root.topPadding
        width: root.width - (root.nameOnly ? 0 : (quantityText.visible ? quantityText.implicitWidth + root.gap : 0) + root.gap + priceBox.width)
        wrapMode: Text.WordWrap
        textStyle: root.looks.productName
        label: root.name
    }
    DesignedText {
        id: quantityText
        objectName: "productQuantity"
        visible: !root.nameOnly && root.quantity.length > 0
        y: root.topPadding
        anchors.right: priceBox.left
        anchors.rightMargin: root.gap
        textStyle: root.looks.productNumber
        label: root.quantity
    }
    WidgetOrderPrice {
        id: priceBox
        objectName: "productPrice"
        visible: !root.nameOnly
        y: root.topPadding
        anchors.right: parent.right
        width: GS.Home.priceWidth
        amount: root.price
        amountStyle: root.looks.productNumber
        currencyStyle: root.looks.productNumber
    }
}
