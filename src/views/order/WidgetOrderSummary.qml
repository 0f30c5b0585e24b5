import QtQuick
import GuestScreen as GS
import "../widgets"
import "../widgets/designed"

// The order's cost, discount, points paid with and the total to pay. Every
// amount, colour and style comes decided from the home model.
Column {
    id: root
    objectName: "orderSummary"

    readonly property var s: GS.Home.summary
    readonly property real rowHeight: 20 * GS.Scale.h

    Column {
        width: root.width
        rightPadding: 5 * GS.Scale.w
        readonly property real inner: width - rightPadding

        Item {
            width: parent.inner
            height: root.rowHeight
            DesignedText { textStyle: root.s.labelStyle; label: root.s.costLabel; width: parent.width - costRow.width; elide: Text.ElideRight }
            Row {
                id: costRow
                anchors.right: parent.right
                DesignedText { objectName: "summaryCost"; textStyle: root.s.costStyle; label: root.s.costText }
                DesignedText { textStyle: root.s.labelStyle; label: GS.Home.currencySuffix }
            }
        }
        Item { width: 1; height: 9 * GS.Scale.h }
        WidgetAppDivider { width: parent.inner; lineColor: root.s.dividerColor }
        Item { width: 1; height: 9 * GS.Scale.h }
        Item {
            width: parent.inner
            height: root.rowHeight
            DesignedText { textStyle: root.s.labelStyle; label: root.s.discountLabel; width: parent.width - discountRow.width; elide: Text.ElideRight }
            Row {
                id: discountRow
                anchors.right: parent.right
                WidgetAnimatedCounter {
                    objectName: "summaryDiscount"
                    textStyle: root.s.discountStyle
                    value: root.s.discountValue
                    prefix: root.s.discountPrefix
                    separator: root.s.discountSeparator
                    precision: root.s.discountPrecision
                }
                DesignedText { textStyle: root.s.discountCurrencyStyle; label: GS.Home.currencySuffix }
            }
        }
        Item { width: 1; height: 10 * GS.Scale.h }
        WidgetAppDivider { width: parent.inner; lineColor: root.s.dividerColor }
        Item { width: 1; height: 10 * GS.Scale.h }
        Item {
            width: parent.inner
            height: root.rowHeight
            DesignedText { textStyle: root.s.labelStyle; label: root.s.pointsLabel; width: parent.width - pointsText.width; elide: Text.ElideRight }
            DesignedText { id: pointsText; objectName: "summaryPoints"; anchors.right: parent.right; textStyle: root.s.pointsStyle; label: root.s.pointsText }
        }
        Item { width: 1; height: 9 * GS.Scale.h }
        WidgetAppDivider { width: parent.inner; lineColor: root.s.dividerColor }
        Item { width: 1; height: 9 * GS.Scale.h }
    }
    Item {
        width: root.width
        height: Math.max(totalLabel.implicitHeight, total.implicitHeight)
        DesignedText { id: totalLabel; textStyle: root.s.totalLabelStyle; label: root.s.totalLabel; width: parent.width - total.width; elide: Text.ElideRight }
        WidgetAnimatedCounter {
            id: total
            objectName: "summaryTotal"
            anchors.right: parent.right
            textStyle: root.s.totalStyle
            value: root.s.totalValue
            suffix: root.s.totalSuffix
            separator: root.s.totalSeparator
            precision: root.s.totalPrecision
        }
    }
}
