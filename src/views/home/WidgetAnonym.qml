import QtQuick
import GuestScreen as GS
import "../widgets"
import "../widgets/designed"

// The anonymous card: a greeting, the loyalty invitation with its
// numbers in the accent colour, and a QR code to join when there is one.
// Nothing without a context or without both texts.
Rectangle {
    id: card
    objectName: "widgetAnonym"

    readonly property var a: GS.Home.anonymCard
    readonly property bool qrShown: a.qrData.length > 0

    visible: a.shown
    height: a.shown ? a.height : 0
    radius: 10
    color: a.fill
    // The texts shrink to the card; nothing is drawn outside it.
    clip: true

    Item {
        id: content
        x: 20 * GS.Scale.w
        y: 20 * GS.Scale.h
        width: card.width - 40 * GS.Scale.w
        height: card.height - 40 * GS.Scale.h

        Column {
            id: texts
            width: content.width - (card.qrShown ? qr.width + 20 * GS.Scale.w : 0)
            y: (content.height - implicitHeight) / 2
            DesignedText {
                id: greeting
                objectName: "anonymGreeting"
                width: texts.width
                visible: card.a.greeting.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                // A word wider than the column ("ПОЖАЛОВАТЬ!" at 768 wide)
                // shrinks the greeting rather than running past the card.
                textStyle: GS.Design.withWordsWithin(card.a.greetingStyle, label, width)
                label: card.a.greeting
            }
            Item {
                id: gap
                width: 1
                height: 20 * GS.Scale.h
                visible: card.a.loyaltyText.length > 0
            }
            DesignedText {
                objectName: "anonymLoyalty"
                width: texts.width
                // On a narrow panel the invitation shrinks to the card
                // rather than breaking its words or leaving the card.
                readonly property real room: content.height - (greeting.visible ? greeting.height : 0) - gap.height
                height: Math.min(implicitHeight, room)
                fontSizeMode: Text.Fit
                minimumPixelSize: 10
                // The design's line height as a factor, so it shrinks too.
                lineHeightMode: Text.ProportionalHeight
                lineHeight: textStyle.lineHeight > 0 ? textStyle.lineHeight / textStyle.font.pixelSize : 1
                visible: card.a.loyaltyText.length > 0
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                textFormat: Text.StyledText
                textStyle: card.a.loyaltyStyle
                label: card.a.loyaltyStyledText
            }
        }
        WidgetBarcode {
            id: qr
            objectName: "anonymQr"
            visible: card.qrShown
            x: content.width - width
            y: (content.height - height) / 2
            size: card.a.qrSize
            code: card.a.qrData
            codeType: "qr"
        }
    }
}
