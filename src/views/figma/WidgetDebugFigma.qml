import QtQuick
import QtQuick.Controls
import GuestScreen as GS

// The mock-up settings of the debug screen: the link of a Figma frame,
// loaded as soon as it is typed, and the switch that lays it over the pages.
Rectangle {
    id: root

    property alias model: figma

    implicitWidth: 480
    implicitHeight: fields.implicitHeight + 24
    color: figma.settingsBackground

    GS.FigmaOverlayModel {
        id: figma
    }

    Column {
        id: fields
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        Text {
            width: parent.width
            color: figma.settingsTextColor
            font.pixelSize: figma.textPixelSize
            wrapMode: Text.Wrap
            text: figma.urlLabel
        }
        TextField {
            id: link
            objectName: "figmaUrlField"
            width: parent.width
            font.pixelSize: figma.textPixelSize
            color: figma.settingsTextColor
            selectByMouse: true
            // The stored link once, when shown; typing then drives the load.
            Component.onCompleted: text = figma.url
            onTextEdited: figma.setUrl(text)
        }
        BusyIndicator {
            visible: figma.loading
            running: figma.loading
            width: 32
            height: 32
        }
        Text {
            objectName: "figmaSettingsError"
            width: parent.width
            visible: text !== ""
            color: figma.settingsErrorColor
            font.pixelSize: figma.textPixelSize
            wrapMode: Text.Wrap
            text: figma.errorText
        }
        Switch {
            id: toggle
            objectName: "figmaSwitch"
            text: figma.switchLabel
            font.pixelSize: figma.textPixelSize
            checked: figma.enabled
            onToggled: figma.setEnabled(checked)
        }
    }
}
