import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// The payment layer over the order display: a prompt with the
// progress indicator while the guest pays, then the thank-you with the
// success mark and, for a loyalty client, the points just earned. No
// buttons; the home model removes it when neither condition holds.
Rectangle {
    id: layer
    objectName: "dialogPayment"

    readonly property var p: GS.Home.payment
    readonly property real pad: 30 * GS.Scale.f
    readonly property real widest: Math.max(title.implicitWidth, message.implicitWidth,
                                            points.visible ? pointsNumber.implicitWidth + pointsWord.implicitWidth : 0)

    color: p.scrim

    Rectangle {
        id: box
        objectName: "paymentBox"
        anchors.centerIn: parent
        width: Math.min(layer.width, Math.max(350 * GS.Scale.f, layer.widest + 2 * layer.pad))
        height: column.implicitHeight + 2 * layer.pad
        radius: 20
        clip: true
        color: layer.p.box

        Column {
            id: column
            x: layer.pad
            y: layer.pad
            width: box.width - 2 * layer.pad

            DesignedText {
                id: title
                objectName: "paymentTitle"
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textStyle: layer.p.titleStyle
                label: layer.p.title
            }
            Item { objectName: "paymentGapTitle"; width: 1; height: layer.p.gapAfterTitle }
            Item {
                objectName: "paymentMessageBlock"
                width: column.width
                height: Math.max(70 * GS.Scale.h, messageColumn.implicitHeight)
                Column {
                    id: messageColumn
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    DesignedText {
                        id: message
                        objectName: "paymentMessage"
                        width: messageColumn.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textStyle: layer.p.messageStyle
                        label: layer.p.message
                    }
                    Item {
                        id: points
                        objectName: "paymentPoints"
                        visible: layer.p.earned
                        width: messageColumn.width
                        height: visible ? Math.max(pointsNumber.height, pointsWord.height) : 0
                        DesignedText {
                            id: pointsNumber
                            objectName: "paymentPointsNumber"
                            x: (points.width - width - pointsWord.width) / 2
                            textStyle: layer.p.pointsNumberStyle
                            label: layer.p.pointsNumber
                        }
                        DesignedText {
                            id: pointsWord
                            objectName: "paymentPointsWord"
                            anchors.left: pointsNumber.right
                            anchors.baseline: pointsNumber.baseline
                            textStyle: layer.p.messageStyle
                            label: layer.p.pointsWord
                        }
                    }
                }
            }
            Item { objectName: "paymentGapMessage"; width: 1; height: layer.p.gapAfterMessage }
            Item {
                width: column.width
                height: 50 * GS.Scale.f
                WidgetAppIcon {
                    objectName: "paymentDone"
                    visible: layer.p.paid
                    anchors.horizontalCenter: parent.horizontalCenter
                    iconWidth: 50 * GS.Scale.f
                    asset: "assets/icons/promo_done.svg"
                    iconColor: layer.p.success
                }
                WidgetAppProgressIndicator {
                    objectName: "paymentProgress"
                    visible: !layer.p.paid
                    anchors.centerIn: parent
                }
            }
            Item { width: 1; height: 40 * GS.Scale.h }
        }
    }
}
