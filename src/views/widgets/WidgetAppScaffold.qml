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
    readonly property bool darkStatusIcons: {
        const c = statusBarColor !== undefined ? statusBarColor : backgroundColor
        const lin = function (v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        const l = 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
        return (l + 0.05) * (l + 0.05) > 0.0525
    }

    color: backgroundColor

    Item {
        id: content
        anchors.fill: parent
    }
}
