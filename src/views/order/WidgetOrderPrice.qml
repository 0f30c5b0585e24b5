import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// A price box: the amount and the currency, right-aligned in the order's common
// price column, so every price of the order stands in one column.
Item {
    id: root

    property string amount
    property var amountStyle
    property var currencyStyle
    property var amountColor

    implicitWidth: GS.Home.priceWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.right: parent.right
        // An amount too long for the column, which has a width of its own,
        // shrinks until it fits; one longer than even the smallest size
        // holds on a line wraps in the column.
        DesignedText {
            objectName: "priceAmount"
            readonly property real room: root.width - currency.implicitWidth
            readonly property bool overflows: !GS.Design.fitsLine(textStyle, root.amount, room)
            textStyle: GS.Design.withLineWithin(root.amountStyle, root.amount, room)
            width: overflows ? room : implicitWidth
            wrapMode: overflows ? Text.WrapAnywhere : Text.NoWrap
            label: root.amount
            color: root.amountColor !== undefined ? root.amountColor : root.amountStyle.color
        }
        DesignedText {
            id: currency
            textStyle: root.currencyStyle
            label: GS.Home.currencySuffix
        }
    }
}
