import QtQuick
import GuestScreen as GS
import "designed"
import "designed/DesignedAction.js" as DesignedAction

// The modal frame of every service dialog: a tinted backdrop, a rounded
// panel with scrolling content and, when cancelable, a close icon. A tap on
// the backdrop or the icon closes with true; the back action closes with no
// result; neither does anything when the dialog is not cancelable.
FocusScope {
    id: root

    default property alias content: body.data
    property bool isCancelable: true
    property string routeName: "dialog"
    signal closed(var result)

    readonly property var colors: GS.Design.colors
    readonly property color backdropColor: GS.Design.dialogBackdrop
    readonly property color panelColor: GS.Design.dialogPanel

    function cancel() {
        if (isCancelable)
            closed(true)
    }
    function back() {
        if (isCancelable)
            closed(undefined)
    }

    anchors.fill: parent
    focus: true
    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 200 } }
    Keys.onBackPressed: back()
    Keys.onEscapePressed: back()

    Rectangle {
        objectName: "WidgetGeneralDialog_background"
        anchors.fill: parent
        color: root.backdropColor
        MouseArea {
            anchors.fill: parent
            onClicked: root.cancel()
        }
    }

    Rectangle {
        id: panel
        objectName: "WidgetGeneralDialog_panel"
        anchors.centerIn: parent
        width: Math.min(body.childrenRect.width, root.width)
        height: Math.min(body.childrenRect.height, root.height - 84 * GS.Scale.h)
        radius: 20
        color: root.panelColor
        clip: true
        // Taps on the panel are the panel's own.
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            contentWidth: body.childrenRect.width
            contentHeight: body.childrenRect.height
            boundsBehavior: Flickable.StopAtBounds
            Item {
                id: body
                width: childrenRect.width
                height: childrenRect.height
            }
        }

        WidgetAppIcon {
            objectName: "WidgetGeneralDialog_Close"
            visible: root.isCancelable
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 20
            anchors.rightMargin: 20
            asset: "assets/icons/close.32.svg"
            iconWidth: 32
            // Modern draws the icon in the panel's own colour; it must show.
            iconColor: Qt.colorEqual(resolvedPresetColor, root.panelColor) ? DesignedAction.readableOn(root.colors, root.panelColor) : undefined
            readonly property color resolvedPresetColor: GS.Design.isClassic ? root.colors["basic_2"] : root.colors["basic_3"]
            onTapped: root.cancel()
        }
    }
}
