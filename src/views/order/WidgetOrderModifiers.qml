import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// A modifier block: the header with its rule, then one row per modifier;
// a modifier of quantity 0 shows its name only.
Column {
    id: root

    property var modifiers: []

    readonly property var looks: GS.Home.looks
    readonly property real gap: 10 * GS.Scale.w

    leftPadding: 20 * GS.Scale.w
    topPadding: 10 * GS.Scale.h

    Item {
        width: root.width - root.leftPadding
        height: header.implicitHeight
        DesignedText {
            id: header
            objectName: "modifiersHeader"
            textStyle: root.looks.modifiersHeader
            label: root.looks.modifiersTitle
        }
        Rectangle {
            anchors.left: header.right
            anchors.leftMargin: 30 * GS.Scale.h
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: root.looks.modifiersRuleThickness
            color: root.looks.modifiersRule
        }
    }
    Item { width: 1; height: 15 * GS.Scale.h }
    Column {
        width: root.width - root.leftPadding
        spacing: 12 * GS.Scale.h
        Repeater {
            model: root.modifiers
            delegate: Item {
                id: modifierRow
                objectName: "modifierRow"
                required property var modelData
                width: parent.width
                implicitHeight: Math.max(modifierName.implicitHeight, modelData.showPrice ? modifierPrice.implicitHeight : 0)
                DesignedText {
                    id: modifierName
                    objectName: "modifierName"
                    width: parent.width - (modifierRow.modelData.showPrice ? modifierQuantity.implicitWidth + modifierPrice.width + 2 * root.gap : 0)
                    wrapMode: Text.WordWrap
                    textStyle: root.looks.modifierName
                    label: modifierRow.modelData.name
                }
                DesignedText {
                    id: modifierQuantity
                    objectName: "modifierQuantity"
                    visible: modifierRow.modelData.showPrice
                    anchors.right: modifierPrice.left
                    anchors.rightMargin: root.gap
                    textStyle: root.looks.modifierNumber
                    label: modifierRow.modelData.quantity
                }
                WidgetOrderPrice {
                    id: modifierPrice
                    objectName: "modifierPrice"
                    visible: modifierRow.modelData.showPrice
                    anchors.right: parent.right
                    width: GS.Home.priceWidth
                    amount: modifierRow.modelData.price
                    amountStyle: root.looks.modifierPrice
                    amountColor: modifierRow.modelData.priceColor
                    currencyStyle: root.looks.modifierNumber
                }
            }
        }
    }
}
