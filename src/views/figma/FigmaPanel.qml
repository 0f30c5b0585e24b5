import QtQuick
import QtQuick.Controls
import GuestScreen as GS

// The red panel of the design mock-up: where the frame lies and how
// transparent it is. Its own file, loaded only when shown, because it is the
// only part of the mock-up that needs Qt Quick Controls, and that module and
// its styles would otherwise be loaded at every start.
Rectangle {
    id: panel

    required property GS.FigmaOverlayModel model

    objectName: "figmaPanel"
    height: rows.implicitHeight + 16
    color: panel.model.panelColor

    FigmaArrowButton {
        tint: panel.model.textColor
        objectName: "figmaHide"
        anchors.right: parent.right
        anchors.top: parent.top
        turn: -90
        onReleased: panel.model.hideControls()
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
            visible: panel.model.loading
            running: panel.model.loading
            width: 32
            height: 32
        }
        Text {
            color: panel.model.textColor
            font.pixelSize: panel.model.textPixelSize
            wrapMode: Text.Wrap
            objectName: "figmaError"
            width: parent.width
            visible: text !== ""
            text: panel.model.errorText
        }
        Text {
            color: panel.model.textColor
            font.pixelSize: panel.model.textPixelSize
            wrapMode: Text.Wrap
            visible: panel.model.rowsShown
            text: panel.model.topOffsetText
        }
        Row {
            visible: panel.model.rowsShown
            width: parent.width
            FigmaArrowButton {
                tint: panel.model.textColor
                objectName: "figmaNudgeUp"
                turn: 90
                onPressed: panel.model.pressNudge(-1)
                onReleased: panel.model.releaseNudge()
            }
            Slider {
                width: parent.width - 80
                from: panel.model.minOffset
                to: panel.model.maxOffset
                value: panel.model.topOffset
                onMoved: panel.model.topOffset = value
            }
            FigmaArrowButton {
                tint: panel.model.textColor
                objectName: "figmaNudgeDown"
                turn: -90
                onPressed: panel.model.pressNudge(1)
                onReleased: panel.model.releaseNudge()
            }
        }
        Text {
            color: panel.model.textColor
            font.pixelSize: panel.model.textPixelSize
            wrapMode: Text.Wrap
            visible: panel.model.rowsShown
            text: panel.model.opacityText
        }
        Slider {
            visible: panel.model.rowsShown
            width: parent.width
            from: 0
            to: 1
            stepSize: 0.01
            snapMode: Slider.SnapAlways
            value: panel.model.opacity
            onMoved: panel.model.opacity = value
        }
    }
}
