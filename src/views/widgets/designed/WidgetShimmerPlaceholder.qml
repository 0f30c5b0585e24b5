import QtQuick
import GuestScreen as GS
import ".."

// A full-width loading box with a light sweeping across it.
Rectangle {
    id: root

    property real boxHeight: 100

    width: parent ? parent.width : 0
    height: boxHeight
    clip: true
    color: GS.Design.controls.shimmer

    Rectangle {
        id: sweep
        width: root.width / 2
        height: root.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: GS.Design.controls.shimmerHighlight }
            GradientStop { position: 1.0; color: "transparent" }
        }
        NumberAnimation on x {
            from: -sweep.width
            to: root.width
            duration: 1500
            loops: Animation.Infinite
        }
    }
}
