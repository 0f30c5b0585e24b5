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
        DesignedText {
            objectName: "priceAmount"
            textStyle: root.amountStyle
            label: root.amount
            color: root.amountColor !== undefined ? root.amountColor : root.amountStyle.color
        }
        DesignedText {
            textStyle: root.currencyStyle
            label: GS.Home.currencySuffix
        }
    }
}
