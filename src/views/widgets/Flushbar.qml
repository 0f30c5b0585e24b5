import QtQuick
import GuestScreen as GS
import "designed"

// The notification line: a full-width bar at the top in the notification's
// colour, its text centred in white; it stays for the display time, and a
// tap puts it away.
Item {
    id: root

    anchors.fill: parent

    Rectangle {
        id: bar
        objectName: "flushbar"
        property alias text: label.label
        width: root.width
        height: label.implicitHeight + 2 * 16
        color: "transparent"
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        DesignedText {
            id: label
            objectName: "flushbarText"
            x: 16
            y: 16
            width: parent.width - 2 * 16
            textStyle: GS.Overlays.notificationText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        MouseArea {
            objectName: "flushbarTap"
            anchors.fill: parent
            enabled: bar.visible
            onClicked: root.dismiss()
        }
        Timer {
            id: hideTimer
            onTriggered: root.dismiss()
        }
    }

    function dismiss() {
        hideTimer.stop()
        bar.opacity = 0
    }

    Connections {
        target: GS.Overlays
        function onFlushbar(text, color, durationMs) {
            bar.text = text
            bar.color = color
            bar.opacity = 1
            hideTimer.interval = durationMs
            hideTimer.restart()
        }
    }
}
