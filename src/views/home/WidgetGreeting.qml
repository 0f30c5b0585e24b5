import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// The restaurant on the left panel where no card and no promotion fills it:
// its logo above its greeting text, centred together, or one of its greeting
// pictures, whole. A picture is shown only once it has loaded; one that
// fails is reported, and the home model greets without it.
Item {
    id: root
    objectName: "widgetGreeting"

    readonly property var g: GS.Home.greeting

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: logo.visible && text.visible ? root.g.gap : 0

        Image {
            id: logo
            objectName: "greetingLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            // Fitted into its box, never past its own size but for a vector
            // logo, which is drawn at the box's height.
            readonly property real fit: implicitWidth > 0 && implicitHeight > 0
                                        ? Math.min(1, root.g.logoWidth / implicitWidth, root.g.logoHeight / implicitHeight) : 0
            width: implicitWidth * fit
            height: visible ? implicitHeight * fit : 0
            visible: status === Image.Ready
            source: root.g.logoUrl
            sourceSize.height: root.g.logoHeight
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            smooth: true
            cache: GS.Promo.sharedPictures
            onStatusChanged: {
                if (status === Image.Error)
                    GS.Promo.imageFailed(root.g.logoUrl, "the logo could not be loaded")
            }
        }
        DesignedText {
            id: text
            objectName: "greetingText"
            visible: label.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: root.g.textMaxLines
            elide: Text.ElideRight
            textStyle: root.g.textStyle
            label: root.g.text
        }
    }
    Image {
        objectName: "greetingPicture"
        anchors.fill: parent
        visible: status === Image.Ready
        source: width > 0 && height > 0 ? root.g.picture : ""
        fillMode: Image.PreserveAspectFit
        sourceSize.width: Math.ceil(width)
        sourceSize.height: Math.ceil(height)
        asynchronous: true
        cache: GS.Promo.sharedPictures
        onStatusChanged: {
            if (status === Image.Error)
                GS.Promo.imageFailed(root.g.picture, "the picture could not be loaded")
        }
    }
}
