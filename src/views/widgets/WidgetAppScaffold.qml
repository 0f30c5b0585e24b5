import QtQuick
import GuestScreen as GS
import "designed"

// A screen's background and body. The display has no system bars, so the
// status-bar styling is only computed (for the views that ask).
Rectangle {
    id: root

    default property alias body: content.data
    property color backgroundColor: "black"
    property var statusBarColor
    property bool styleStatusBar: false
    // Dark icons on a light bar: (relative luminance + 0.05)^2 > 0.0525.
    readonly property bool darkStatusIcons: GS.Design.wantsDarkIcons(statusBarColor !== undefined ? statusBarColor : backgroundColor)

    color: backgroundColor

    Item {
        id: content
        anchors.fill: parent
    }
}
