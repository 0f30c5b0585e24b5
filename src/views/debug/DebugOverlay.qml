import QtQuick
import GuestScreen as GS

// The developer tools' bug icon over a screen, in its bottom-right corner,
// while the tools are on. A tap shows the data of the screen named by
// `screen` (none: a tap does nothing); a long press leads to the debug
// settings; the start of a drag puts the icon away for as long as this
// screen stays.
Item {
    id: root

    // "home", "idle", or empty for a screen that shows no data.
    property string screen
    property bool hidden: false
    readonly property var look: GS.Design.debugOverlay

    anchors.fill: parent

    function tap() {
        GS.DebugTools.openData(root.screen)
    }

    Rectangle {
        id: icon
        objectName: "debugOverlayIcon"
        visible: GS.DebugTools.enabled && !root.hidden
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 4
        anchors.bottomMargin: 4
        width: 32 + 2 * 4
        height: width
        radius: width / 2
        color: root.look.background
        opacity: 0.6

        Image {
            anchors.centerIn: parent
            width: 32
            height: 32
            sourceSize: Qt.size(32, 32)
            source: GS.Icons.tinted("assets/icons/bug.svg", root.look.icon)
        }
        DebugTapHandler {
            onTap: root.tap()
            onHold: GS.DebugTools.openSettings()
        }
        DragHandler {
            target: null
            onActiveChanged: {
                if (active)
                    root.hidden = true
            }
        }
    }
}
