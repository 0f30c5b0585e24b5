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
    // Keys come back to where they went before (a dialog's field, which a
    // scanner types into), not to nothing.
    property Item returnFocus: null
    onVisibleChanged: {
        if (visible) {
            returnFocus = Window.activeFocusItem
            forceActiveFocus()
        } else if (returnFocus !== null && returnFocus.visible) {
            returnFocus.forceActiveFocus()
            returnFocus = null
        }
    }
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
