import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// One order line: the product row, the modifier block, and for a split
// line its two halves, each with its own quantity, price and modifiers.
Column {
    id: root
    objectName: "orderItem"

    required property int index
    required property string name
    required property string quantity
    required property string price
    required property var modifiers
    required property bool split
    required property var primary
    required property var secondary
    required property bool first
    required property bool last

    readonly property var looks: GS.Home.looks
    readonly property real rowTop: first ? 0 : 12 * GS.Scale.h

    WidgetAppDivider {
        visible: !root.first
        width: root.width
        emphasised: true
        lineColor: root.looks.divider
    }
    WidgetOrderProductRow {
        width: root.width
        topPadding: root.rowTop
        name: root.name
        quantity: root.quantity
        price: root.price
        nameOnly: root.split
    }
    WidgetOrderModifiers {
        visible: root.modifiers.length > 0
        width: root.width
        modifiers: root.modifiers
    }
    Column {
        id: halves
        objectName: "splitHalves"
        visible: root.split
        width: root.width
        leftPadding: 20 * GS.Scale.w
        readonly property real inner: width - leftPadding

        Repeater {
            model: root.split ? [root.primary, root.secondary] : []
            delegate: Column {
                id: half
                objectName: "splitHalf"
                required property var modelData
                width: halves.inner
                Item { width: 1; height: 20 * GS.Scale.h }
                WidgetAppDivider { width: half.width; emphasised: true; lineColor: root.looks.divider }
                Item { width: 1; height: 20 * GS.Scale.h }
                WidgetOrderProductRow {
                    width: half.width
                    topPadding: root.rowTop
                    name: half.modelData.name
                    quantity: half.modelData.quantity
                    price: half.modelData.price
                }
                WidgetOrderModifiers {
                    visible: half.modelData.modifiers.length > 0
                    width: half.width
                    modifiers: half.modelData.modifiers
                }
            }
        }
    }
    Item {
        width: 1
        height: root.last ? 0 : (root.modifiers.length > 0 ? 34 : 24) * GS.Scale.h
    }
}
