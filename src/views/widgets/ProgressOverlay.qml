import QtQuick
import GuestScreen as GS
import "designed"

// The blocking overlay while any operation runs: it fades in over 500 ms,
// swallows taps, and the back action goes to the progress service, which
// cancels the oldest entry when that one allows it.
FocusScope {
    id: root

    // The backdrop of the start-up progress dialog, per preset.
    readonly property color backdropColor: GS.Design.dialog.progressBackdrop

    anchors.fill: parent
    visible: GS.Overlays.progressVisible
    opacity: visible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 500 } }
    onVisibleChanged: if (visible) forceActiveFocus()
    Keys.onBackPressed: GS.Overlays.progressBack()
    Keys.onEscapePressed: GS.Overlays.progressBack()

    Rectangle {
        objectName: "progressBackdrop"
        anchors.fill: parent
        color: root.backdropColor
        MouseArea { anchors.fill: parent }
    }
    WidgetAppProgressIndicator {
        anchors.centerIn: parent
    }
}
