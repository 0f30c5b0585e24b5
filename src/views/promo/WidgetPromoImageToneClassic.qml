import QtQuick

// The classic tint over a promotion picture: an even veil, then a shade
// rising from the bottom.
Item {
    id: tone
    property color base
    property color gradientColor

    Rectangle {
        anchors.fill: parent
        color: parent.base
        opacity: 0.3
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(tone.gradientColor.r, tone.gradientColor.g, tone.gradientColor.b, 0) }
            GradientStop { position: 1.0; color: Qt.rgba(tone.gradientColor.r, tone.gradientColor.g, tone.gradientColor.b, 0.6) }
        }
    }
}
