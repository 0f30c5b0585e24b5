import QtQuick
import GuestScreen as GS
import "../widgets"
import "../widgets/designed"

// The order's cost, discount, points paid with and the total to pay. Every
// amount, colour and style comes decided from the home model. An amount
// goes before its label, which is cut where the row is narrow; one too long
// for its row shrinks until it fits beside a third of the row left to its
// label, so it never reaches out of the panel.
Column {
    id: root
    objectName: "orderSummary"

    readonly property var s: GS.Home.summary
    readonly property real rowHeight: 20 * GS.Scale.h
    readonly property real gap: 10 * GS.Scale.w

    // `style` for `amount` in a row `rowWidth` wide beside its label item
    // `named`, with `beside` (its currency's width) next to it.
    function fitted(style, amount, rowWidth, named, beside) {
        const whole = rowWidth - beside
        if (GS.Design.fitsLine(style, amount, whole))
            return style
        return GS.Design.withLineWithin(style, amount, whole - Math.min(named.implicitWidth + root.gap, rowWidth / 3))
    }

    Column {
        width: root.width
        rightPadding: 5 * GS.Scale.w
        readonly property real inner: width - rightPadding

        Item {
            width: parent.inner
            height: root.rowHeight
            DesignedText { id: costLabel; textStyle: root.s.labelStyle; label: root.s.costLabel; width: parent.width - costRow.width; elide: Text.ElideRight }
            Row {
                id: costRow
                anchors.right: parent.right
                DesignedText {
                    objectName: "summaryCost"
                    textStyle: root.fitted(root.s.costStyle, label, costRow.parent.width, costLabel, costCurrency.implicitWidth)
                    label: root.s.costText
                }
                DesignedText { id: costCurrency; textStyle: root.s.labelStyle; label: GS.Home.currencySuffix }
            }
        }
        Item { width: 1; height: 9 * GS.Scale.h }
        WidgetAppDivider { width: parent.inner; lineColor: root.s.dividerColor }
        Item { width: 1; height: 9 * GS.Scale.h }
        Item {
            width: parent.inner
            height: root.rowHeight
            DesignedText { id: discountLabel; textStyle: root.s.labelStyle; label: root.s.discountLabel; width: parent.width - discountRow.width; elide: Text.ElideRight }
            Row {
                id: discountRow
                anchors.right: parent.right
                WidgetAnimatedCounter {
                    objectName: "summaryDiscount"
                    textStyle: root.fitted(root.s.discountStyle, label, discountRow.parent.width, discountLabel, discountCurrency.implicitWidth)
                    amount: root.s.discount
                    prefix: root.s.discountPrefix
                    separator: root.s.discountSeparator
                    precision: root.s.discountPrecision
                }
                DesignedText { id: discountCurrency; textStyle: root.s.discountCurrencyStyle; label: GS.Home.currencySuffix }
            }
        }
        Item { width: 1; height: 10 * GS.Scale.h }
        WidgetAppDivider { width: parent.inner; lineColor: root.s.dividerColor }
        Item { width: 1; height: 10 * GS.Scale.h }
        Item {
            width: parent.inner
            height: root.rowHeight
            DesignedText { id: pointsLabel; textStyle: root.s.labelStyle; label: root.s.pointsLabel; width: parent.width - pointsText.width; elide: Text.ElideRight }
            DesignedText {
                id: pointsText
                objectName: "summaryPoints"
                anchors.right: parent.right
                textStyle: root.fitted(root.s.pointsStyle, label, parent.width, pointsLabel, 0)
                label: root.s.pointsText
            }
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
            textStyle: root.fitted(root.s.totalStyle, label, root.width, totalLabel, 0)
            amount: root.s.total
            suffix: root.s.totalSuffix
            separator: root.s.totalSeparator
            precision: root.s.totalPrecision
        }
    }
}
