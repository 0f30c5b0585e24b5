import QtQuick
import GuestScreen as GS
import "designed"

// The short notification line at the top centre.
Item {
    id: root

    anchors.fill: parent

    Rectangle {
        id: bar
        objectName: "flushbar"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20 * GS.Scale.h
        width: Math.min(label.implicitWidth + 48 * GS.Scale.w, root.width - 40 * GS.Scale.w)
        height: label.implicitHeight + 24 * GS.Scale.h
        radius: 8
        color: "#E6222222"
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        Text {
            id: label
            anchors.centerIn: parent
            width: parent.width - 24 * GS.Scale.w
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 18 * GS.Scale.f
        }
        Timer {
            id: hideTimer
            onTriggered: bar.opacity = 0
        }
    }

    Connections {
        target: GS.Overlays
        function onFlushbar(text, color, durationMs) {
            label.text = text
            label.color = color
            bar.opacity = 1
            hideTimer.interval = durationMs
            hideTimer.restart()
        }
    }
}
