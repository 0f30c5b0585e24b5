import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// One order line: the product row, the modifier block, and for a split
// line its two halves, each with its own quantity, price and modifiers. A
// line that just arrived is tinted for a moment behind its texts.
Item {
    id: root
    objectName: "orderItem"
    implicitHeight: content.implicitHeight
    height: implicitHeight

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
    required property bool arrived

    readonly property var looks: GS.Home.looks
    readonly property real rowTop: first ? 0 : 12 * GS.Scale.h
    readonly property real gapBelow: last ? 0 : (modifiers.length > 0 ? 34 : 24) * GS.Scale.h

    // Around the line's texts, from its first row to its last, below the
    // divider and clear of the gap to the next line.
    Rectangle {
        id: mark
        objectName: "arrivalMark"
        readonly property real pad: 6 * GS.Scale.h
        y: (divider.visible ? divider.height : 0) + root.rowTop - pad
        width: root.width
        height: content.height - root.gapBelow - y + pad
        radius: 6 * GS.Scale.h
        color: root.looks.arrivalMark
        opacity: 0
        visible: opacity > 0
    }
    // Calm: it is there at once and fades, so nothing moves or blinks.
    NumberAnimation {
        id: fade
        target: mark
        property: "opacity"
        from: 1
        to: 0
        duration: 1500
        easing.type: Easing.InQuad
    }
    onArrivedChanged: if (arrived) fade.restart()
    Component.onCompleted: if (arrived) fade.restart()

    Column {
        id: content
        width: root.width

        WidgetAppDivider {
            id: divider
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
            height: root.gapBelow
        }
    }
}
