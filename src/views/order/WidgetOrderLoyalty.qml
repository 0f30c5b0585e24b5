import QtQuick
import GuestScreen as GS
import "../widgets"
import "../widgets/designed"

// The promotions applied and the points to be earned; nothing when the
// order's loyalty is off.
Item {
    id: root
    objectName: "orderLoyalty"

    readonly property var l: GS.Home.loyalty
    readonly property real gap: 10 * GS.Scale.w

    visible: l.shown
    implicitHeight: l.shown ? 90 * GS.Scale.h : 0

    Row {
        id: boxes
        width: root.width - 5 * GS.Scale.w
        height: parent.height
        spacing: root.gap
        readonly property real boxWidth: root.l.pointsShown ? (width - spacing) / 2 : width

        Rectangle {
            objectName: "promotionsBox"
            width: boxes.boxWidth
            height: boxes.height
            radius: 10
            color: root.l.promotionsFill
            DesignedText {
                id: promotionsLabel
                objectName: "promotionsLabel"
                x: 15 * GS.Scale.w
                y: 10 * GS.Scale.h
                width: parent.width - 30 * GS.Scale.w
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textStyle: root.l.promotionsLabelStyle
                label: root.l.promotionsLabel
            }
            // The number takes the room under its label and shrinks to it.
            DesignedText {
                objectName: "promotionsCount"
                width: parent.width - 30 * GS.Scale.w
                anchors.top: promotionsLabel.bottom
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignBottom
                fontSizeMode: Text.Fit
                minimumPixelSize: 10
                anchors.right: parent.right
                anchors.rightMargin: 15 * GS.Scale.w
                anchors.bottom: parent.bottom
                textStyle: root.l.promotionsCountStyle
                label: root.l.promotionsCount
            }
        }
        Rectangle {
            objectName: "pointsBox"
            visible: root.l.pointsShown
            width: boxes.boxWidth
            height: boxes.height
            radius: 10
            color: root.l.pointsFill
            DesignedText {
                id: pointsLabel
                objectName: "pointsLabel"
                x: 15 * GS.Scale.w
                y: 10 * GS.Scale.h
                width: parent.width - 30 * GS.Scale.w
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textStyle: root.l.pointsLabelStyle
                label: root.l.pointsLabel
            }
            WidgetAnimatedCounter {
                objectName: "pointsCounter"
                // A big number shrinks to the room under its label rather
                // than cover the label or the next box.
                width: parent.width - 30 * GS.Scale.w
                anchors.top: pointsLabel.bottom
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignBottom
                fontSizeMode: Text.Fit
                minimumPixelSize: 10
                anchors.right: parent.right
                anchors.rightMargin: 15 * GS.Scale.w
                anchors.bottom: parent.bottom
                textStyle: root.l.pointsCountStyle
                amount: root.l.points
                prefix: root.l.pointsPrefix
                separator: root.l.pointsSeparator
            }
        }
    }
}
