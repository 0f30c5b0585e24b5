import QtQuick
import QtQuick.Controls
import GuestScreen as GS

// The design mock-up over a page: while switched on in the debug settings,
// the page is narrowed to the mock-up's device width and the mock-up frame
// lies over it, half transparent, with a red panel to move it and fade it.
// Touches pass through the frame to the page.
Item {
    id: root

    // The wrapped page.
    default property alias content: page.data
    property alias model: figma

    GS.FigmaOverlayModel {
        id: figma
    }

    Item {
        id: page
        objectName: "figmaPage"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: figma.enabled ? figma.columnWidth : parent.width
        clip: figma.enabled
    }

    Item {
        anchors.fill: parent
        clip: true
        visible: figma.enabled && figma.hasImage

        GS.FigmaFrame {
            objectName: "figmaFrame"
            anchors.horizontalCenter: parent.horizontalCenter
            y: figma.topOffset
            width: figma.frameWidth
            height: figma.frameHeight
            opacity: figma.opacity
            image: figma.frame
        }
    }

    // Inline components do not see this file's ids: the tint comes in.
    component ArrowButton: Item {
        id: arrow
        required property color tint
        // Degrees from the icon's own left-pointing arrow.
        property real turn: 0
        signal pressed()
        signal released()
        width: 40
        height: 40
        Image {
            anchors.centerIn: parent
            width: 24
            height: 24
            sourceSize: Qt.size(24, 24)
            rotation: arrow.turn
            source: GS.Icons.tinted("assets/icons/arrow_back.svg", arrow.tint)
        }
        MouseArea {
            anchors.fill: parent
            onPressed: arrow.pressed()
            onReleased: arrow.released()
            onCanceled: arrow.released()
        }
    }

    Rectangle {
        id: panel
        objectName: "figmaPanel"
        visible: figma.enabled && figma.controlsShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: rows.implicitHeight + 16
        color: figma.panelColor

        ArrowButton {
            tint: figma.textColor
            objectName: "figmaHide"
            anchors.right: parent.right
            anchors.top: parent.top
            turn: -90
            onReleased: figma.hideControls()
        }

        Column {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            anchors.rightMargin: 48
            spacing: 4

            BusyIndicator {
                visible: figma.loading
                running: figma.loading
                width: 32
                height: 32
            }
            Text {
                color: figma.textColor
                font.pixelSize: figma.textPixelSize
                wrapMode: Text.Wrap
                objectName: "figmaError"
                width: parent.width
                visible: text !== ""
                text: figma.errorText
            }
            Text {
                color: figma.textColor
                font.pixelSize: figma.textPixelSize
                wrapMode: Text.Wrap
                visible: figma.rowsShown
                text: figma.topOffsetText
            }
            Row {
                visible: figma.rowsShown
                width: parent.width
                ArrowButton {
                    tint: figma.textColor
                    objectName: "figmaNudgeUp"
                    turn: 90
                    onPressed: figma.pressNudge(-1)
                    onReleased: figma.releaseNudge()
                }
                Slider {
                    width: parent.width - 80
                    from: figma.minOffset
                    to: figma.maxOffset
                    value: figma.topOffset
                    onMoved: figma.topOffset = value
                }
                ArrowButton {
                    tint: figma.textColor
                    objectName: "figmaNudgeDown"
                    turn: -90
                    onPressed: figma.pressNudge(1)
                    onReleased: figma.releaseNudge()
                }
            }
            Text {
                color: figma.textColor
                font.pixelSize: figma.textPixelSize
                wrapMode: Text.Wrap
                visible: figma.rowsShown
                text: figma.opacityText
            }
            Slider {
                visible: figma.rowsShown
                width: parent.width
                from: 0
                to: 1
                stepSize: 0.01
                snapMode: Slider.SnapAlways
                value: figma.opacity
                onMoved: figma.opacity = value
            }
        }
    }

    ArrowButton {
        objectName: "figmaShow"
        tint: figma.textColor
        visible: figma.enabled && !figma.controlsShown
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        turn: 90
        onReleased: figma.showControls()
    }
}
