import QtQuick
import GuestScreen as GS
import "designed"
import "../debug"

// The modal frame of every service dialog: a tinted backdrop, a rounded
// panel with scrolling content and, when cancelable, a close icon. A tap on
// the backdrop or the icon closes with true; the back action closes with no
// result; neither does anything when the dialog is not cancelable.
FocusScope {
    id: root

    default property alias content: body.data
    property bool isCancelable: true
    property string routeName: "dialog"
    signal closed(var result, bool byMainButton)

    readonly property var look: GS.Design.dialog

    function cancel() {
        if (isCancelable)
            closed(true, false)
    }
    function back() {
        if (isCancelable)
            closed(undefined, false)
    }

    objectName: "WidgetGeneralDialog_" + routeName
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
        color: root.look.backdrop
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
        radius: root.look.radius
        color: root.look.panel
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
            iconColor: root.look.closeIcon
            onTapped: root.cancel()
        }
    }

    // The bug icon leads only to the debug settings here: a tap shows nothing.
    DebugOverlay {}
}
